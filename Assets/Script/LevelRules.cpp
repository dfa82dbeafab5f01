/*
 * Walks a built level in one pass per component type, adding the labels of authored calls to one
 * shared list on the way, then uses that list to decide whether counters, hidden steps and the
 * level's end are reached. The order matters: those last questions are only right once every
 * earlier loop has put its calls in the list. Labels are compared as exact text, call name plus
 * object path. A finding is added as a line of text and the checks go on, so one run reports
 * problems from several rules together.
 */
#include "Assets/Script/LevelRules.h"

#include <algorithm>
#include <string>

#include "Assets/Script/CompletionCheck.h"
#include "Assets/Script/DirtItems.h"
#include "Assets/Script/DragController.h"
#include "Assets/Script/Level.h"
#include "Assets/Script/MaskingController.h"
#include "Assets/Script/MiniActivitiesCompletion.h"
#include "Assets/Script/MouseDown.h"
#include "Assets/Script/MovingDirt.h"
#include "Assets/Script/SelectionHandler.h"
#include "Assets/Script/ToolChoice.h"
#include "Assets/Script/TriggerObjectChecker.h"
#include "engine/core/GameObject.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/physics/Collider2D.h"

namespace LevelRules {

namespace {

// Counts repeats separately: an event wired twice to the same call gives 2, which the "exactly
// once" rules below depend on.
int Count(const std::vector<std::string>& labels, const std::string& label) {
    return static_cast<int>(std::count(labels.begin(), labels.end(), label));
}

// Builds the text to look for. For a component on an object with path "Level/Spot", the call
// "DirtItems.MouseDown" becomes "DirtItems.MouseDown on Level/Spot". The wording must match what
// PersistentLabels returns, or no count would ever find it.
std::string On(const std::string& call, const engine::Component* c) {
    return call + " on " + c->gameObject()->Path();
}

}  // namespace

std::vector<std::string> Check(engine::GameObject* root, const Level& level) {
    std::vector<std::string> problems;
    auto problem = [&](const engine::GameObject* at, const std::string& what) {
        problems.push_back("object '" + at->Path() + "': " + what);
    };
    // Every authored call of the level, to see what reaches what.
    std::vector<std::string> all;
    // Returns the event's own labels as well as adding them to the shared list. Call it once per
    // event: a second call would enter the same listeners twice, and a counter could then look
    // fully served when it is not.
    auto collect = [&](const engine::Event& e) {
        auto labels = e.PersistentLabels();
        all.insert(all.end(), labels.begin(), labels.end());
        return labels;
    };

    // May be null from here on. The checks go on regardless, and the later rules about the level's
    // end test it first.
    auto* check = root->GetComponent<CompletionCheck>();
    if (!check) problem(root, "the level has no CompletionCheck at its root, so nothing can end it");

    for (auto* tool : root->GetComponentsInChildren<DragController>(true)) {
        auto down = collect(tool->mouseDown), up = collect(tool->mouseUp);
        if (auto* checker = tool->GetComponent<TriggerObjectChecker>()) {
            // Both zero and two are reported. The press and the release are looked up in their own
            // events' labels, so a call wired to the wrong one of the two does not count.
            if (Count(down, On("TriggerObjectChecker.MouseDown", checker)) != 1)
                problem(tool->gameObject(), "the tool's press must reach its TriggerObjectChecker once");
            if (Count(up, On("TriggerObjectChecker.MouseUp", checker)) != 1)
                problem(tool->gameObject(), "the tool's release must reach its TriggerObjectChecker once");
        }
    }
    // These two loops judge nothing; they only feed the shared list, so that calls made by taps
    // and by a CompletionCheck count as reaching their targets.
    for (auto* tap : root->GetComponentsInChildren<MouseDown>(true)) collect(tap->mouseDown);
    for (auto* c : root->GetComponentsInChildren<CompletionCheck>(true)) collect(c->onComplete);

    // Does two jobs: it complains about an event without authored listeners and, through collect,
    // puts the others in the shared list. Dropping a call to it would therefore also hide that
    // event's calls from the counter and hidden-step rules.
    auto mustReport = [&](const engine::Component* c, const engine::Event& e, const char* event) {
        if (collect(e).empty())
            problem(c->gameObject(), std::string(event) + " reaches nothing, so the step never ends");
    };
    for (auto* c : root->GetComponentsInChildren<MaskingController>(true)) {
        mustReport(c, c->onComplete, "onComplete");
        if (!c->GetComponent<DragController>())
            problem(c->gameObject(), "an erase or restore step needs a DragController tool");
        if (c->maskingScratchCard.empty())
            problem(c->gameObject(), "an erase or restore step names no picture to work on");
        // A missing entry can only be reported on the controller, as there is no card to name; a
        // card without a picture is reported on the card's own object.
        for (auto& card : c->maskingScratchCard)
            if (!card)
                problem(c->gameObject(), "maskingScratchCard names a missing ErasableSprite");
            else if (!card->sprite)
                problem(card->gameObject(), "the ErasableSprite has no picture");
    }
    for (auto* c : root->GetComponentsInChildren<TriggerObjectChecker>(true)) {
        mustReport(c, c->onComplete, "onComplete");
        if (!c->GetComponent<DragController>())
            problem(c->gameObject(), "a push step needs a DragController tool");
    }
    for (auto* c : root->GetComponentsInChildren<SelectionHandler>(true))
        mustReport(c, c->onComplete, "onComplete");
    for (auto* c : root->GetComponentsInChildren<DirtItems>(true)) {
        mustReport(c, c->onComplete, "onComplete");
        auto* tap = c->GetComponent<MouseDown>();
        // Reads the labels directly instead of through collect, because the MouseDown loop above
        // has already added this event to the shared list.
        if (!tap || Count(tap->mouseDown.PersistentLabels(), On("DirtItems.MouseDown", c)) != 1)
            problem(c->gameObject(),
                    "a dirt item needs a MouseDown whose press reaches DirtItems.MouseDown once");
    }
    for (auto* c : root->GetComponentsInChildren<MovingDirt>(true)) {
        // Matches MovingDirt itself, which logs an error and stays put when its path has fewer
        // than two points.
        if (c->path.size() < 2)
            problem(c->gameObject(), "a moving dirt item needs a path of two points or more");
        if (!c->GetComponent<DirtItems>())
            problem(c->gameObject(),
                    "a moving dirt item needs DirtItems on the same object, or a tap takes nothing off");
    }
    for (auto* c : root->GetComponentsInChildren<ToolChoice>(true)) {
        collect(c->onChosen);
        if (c->options.size() < 2) problem(c->gameObject(), "a tool choice offers fewer than two tools");
        for (size_t i = 0; i < c->options.size(); ++i) {
            const ToolOption& option = c->options[i];
            collect(option.onChosen);
            // A missing tool is named by its place in the list, counted from 0, and skipped, since
            // the next check reads components from it.
            if (!option.tool) {
                problem(c->gameObject(), "option " + std::to_string(i) + " names no DragController tool");
                continue;
            }
            if (!option.tool->GetComponent<MouseDown>() || !option.tool->GetComponent<engine::Collider2D>())
                problem(option.tool->gameObject(),
                        "a tool to choose from needs a MouseDown and a collider to be picked by a tap");
        }
    }
    for (auto* c : root->GetComponentsInChildren<MiniActivitiesCompletion>(true))
        mustReport(c, c->activityCompleted, "activityCompleted");
    for (auto* counter : root->GetComponentsInChildren<MiniActivitiesCompletion>(true)) {
        // Only the calls still outstanding are needed. With a total of 3 and a starting count of
        // 1, two authored calls pass and one is reported. Extra calls are accepted, and a counter
        // already at its total needs none.
        int needed = counter->totalActivityCount - counter->currentActivityCount;
        int calls = Count(all, On("MiniActivitiesCompletion.CheckActivityCompletion", counter));
        if (calls < needed)
            problem(counter->gameObject(), "counts " + std::to_string(needed) + " activities but only " +
                                               std::to_string(calls) +
                                               " report to it, so it never completes");
    }
    // A step (a node holding an activity) that starts hidden must be shown by
    // something, or the level stops there.
    auto holdsActivity = [](const engine::GameObject* g) {
        // One of the three kinds is enough. A hidden node without any of them, such as plain
        // decoration, is not treated as a step and may stay hidden.
        return !g->GetComponentsInChildren<DragController>(true).empty() ||
               !g->GetComponentsInChildren<MouseDown>(true).empty() ||
               !g->GetComponentsInChildren<SelectionHandler>(true).empty();
    };
    // Breadth-first walk in which the list grows while it is read. It goes by index because
    // push_back may move the storage, which would invalidate an iterator.
    std::vector<engine::GameObject*> nodes{root};
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (engine::GameObject* child : nodes[i]->transform.children()) nodes.push_back(child);
        // Looks at the node's own active flag, so a child that is itself active is not reported
        // merely for sitting under a hidden parent.
        if (!nodes[i]->activeSelf() && holdsActivity(nodes[i]) &&
            Count(all, "GameObject.SetActive on " + nodes[i]->Path()) == 0)
            problem(nodes[i], "this step starts hidden and nothing shows it, so the level stops there");
    }
    if (check && Count(all, On("CompletionCheck.OnLevelComplete", check)) == 0)
        problem(root, "nothing calls CompletionCheck.OnLevelComplete, so the level never ends");
    // An empty onComplete is a problem only when some authored call plays the transition; a level
    // that never plays it may leave the event empty.
    if (check && Count(all, On("CompletionCheck.PlayBlackScreenTransition", check)) > 0 &&
        check->onComplete.ListenerCount() == 0)
        problem(root, "a black-screen transition is played but its onComplete reaches nothing");

    // These findings concern the level's record rather than an object in the copy, so they carry
    // no path.
    if (!level.levelCompleteSprite) problems.push_back("levelCompleteSprite is missing");
    if (!level.premiumLevelCompleteSprite) problems.push_back("premiumLevelCompleteSprite is missing");
    // The unlock picture and name are demanded only when the level is marked as unlocking a tool.
    if (level.newToolUnlockCheck && (!level.toolUnlockSprite || level.toolUnlockName.empty()))
        problems.push_back("a level that unlocks a tool needs toolUnlockSprite and toolUnlockName");
    return problems;
}

}  // namespace LevelRules

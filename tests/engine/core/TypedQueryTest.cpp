// The world's typed component lists must always agree with a dynamic_cast
// scan of components(): same members, same (creation) order, whatever was
// added, destroyed or discarded before or after the first query.
#include <gtest/gtest.h>

#include <vector>

#include "engine/backend/test/TestWorld.h"
#include "engine/render/Renderable.h"

namespace {

using engine::test::TestWorld;

struct Base : engine::Component {};
struct Derived : Base {};
struct Other : engine::Component {};
// A mixin reached by a cross-cast, as the renderer reaches Renderable.
struct Drawn : engine::Component, engine::Renderable {
    void CollectDraws(engine::RenderList&) override {}
};

template <class T>
std::vector<engine::Component*> Scan(engine::World& w) {
    std::vector<engine::Component*> out;
    for (engine::Component* c : w.components())
        if (dynamic_cast<T*>(c)) out.push_back(c);
    return out;
}

template <class T>
std::vector<engine::Component*> Listed(engine::World& w) {
    std::vector<engine::Component*> out;
    for (const auto& [c, as] : w.ComponentsOfType<T>()) {
        EXPECT_EQ(static_cast<void*>(as), static_cast<void*>(dynamic_cast<T*>(c)));
        out.push_back(c);
    }
    return out;
}

TEST(TypedQueryTest, AgreesWithAScanThroughAdditionsDestructionsAndDiscards) {
    TestWorld tw;
    engine::GameObject* a = tw->CreateGameObject("A");
    a->AddComponent<Base>();
    a->AddComponent<Other>();
    a->AddComponent<Drawn>();
    // First queries: built from what exists; later members join as they are attached.
    ASSERT_EQ(Listed<Base>(tw.world()).size(), 1u);
    ASSERT_EQ(Listed<engine::Renderable>(tw.world()).size(), 1u);

    engine::GameObject* b = tw->CreateGameObject("B", a);
    auto* derived = b->AddComponent<Derived>();
    b->AddComponent<Drawn>();
    b->AddComponent<Base>();
    engine::GameObject* c = tw->CreateGameObject("C");
    c->AddComponent<Derived>();
    EXPECT_EQ(Listed<Base>(tw.world()), Scan<Base>(tw.world()));
    EXPECT_EQ(Listed<engine::Renderable>(tw.world()), Scan<engine::Renderable>(tw.world()));
    EXPECT_EQ(Listed<Base>(tw.world()).size(), 4u);

    // Destroyed: still listed, reading destroyed, until the end of the frame.
    engine::Destroy(derived);
    engine::Destroy(c);
    EXPECT_EQ(Listed<Base>(tw.world()).size(), 4u);
    EXPECT_TRUE(tw->ComponentsOfType<Base>()[1].component->IsDestroyed());
    EXPECT_EQ(tw->FindObjectsOfType<Base>().size(), 2u);
    tw.Frame();
    EXPECT_EQ(Listed<Base>(tw.world()), Scan<Base>(tw.world()));
    EXPECT_EQ(Listed<Base>(tw.world()).size(), 2u);

    // Objects a failed load leaves behind go the same way.
    engine::GameObject* d = tw->CreateGameObject("D");
    d->AddComponent<Derived>();
    tw->DiscardObjects({d});
    tw.Frame();
    EXPECT_EQ(Listed<Base>(tw.world()), Scan<Base>(tw.world()));
    EXPECT_EQ(Listed<engine::Renderable>(tw.world()), Scan<engine::Renderable>(tw.world()));
}

TEST(TypedQueryTest, FindObjectsOfTypeKeepsCreationOrderAndSkipsInactiveUnlessAsked) {
    TestWorld tw;
    std::vector<Base*> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(tw->CreateGameObject("O" + std::to_string(i))->AddComponent<Base>());
    EXPECT_EQ(tw->FindObjectOfType<Base>(), made[0]);
    made[0]->gameObject()->SetActive(false);
    EXPECT_EQ(tw->FindObjectOfType<Base>(), made[1]);
    EXPECT_EQ(tw->FindObjectsOfType<Base>(), (std::vector<Base*>{made[1], made[2], made[3]}));
    EXPECT_EQ(tw->FindObjectsOfType<Base>(true), made);
    EXPECT_EQ(tw->FindObjectOfType<Other>(), nullptr);
}

}  // namespace

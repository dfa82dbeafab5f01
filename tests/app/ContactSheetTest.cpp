// The contact sheet of a run: where each screenshot lands, that the sheet
// stays bounded for long runs, and that thumbnails and labels are drawn.
#include "app/ContactSheet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Makes n shots that differ in frame number and screen name (shot 2 is frame 15 on Screen2), so a
// cell's label tells which shot it holds. No picture file is written.
std::vector<ContactSheet::Shot> Shots(size_t n, const fs::path& dir = "/nonexistent") {
    std::vector<ContactSheet::Shot> shots;
    for (size_t i = 0; i < n; ++i)
        shots.push_back({dir / ("shot" + std::to_string(i) + ".png"), static_cast<long long>(i * 7 + 1),
                         "Screen" + std::to_string(i)});
    return shots;
}

struct PlanCase {
    size_t shots;
    size_t pages;
    int thumbWidth, thumbHeight;  // portrait 540 x 960 shots, shrunk
    int columns, rowsOnFirstPage;
};

class ContactSheetPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ContactSheetPlan, EveryShotOnceInOrderInsideABoundedPage) {
    const PlanCase& c = GetParam();
    const auto shots = Shots(c.shots);
    const auto pages = ContactSheet::Plan(shots);
    ASSERT_EQ(pages.size(), c.pages);

    // Runs on across the pages: their cells, read one page after another, must give the shots in
    // the order they came in.
    size_t next = 0;
    for (const auto& page : pages) {
        EXPECT_LE(page.width, ContactSheet::kMaxPageWidth);
        EXPECT_LE(page.height, ContactSheet::kMaxPageHeight);
        // Starts empty for each page, since cells on different pages may share a corner. insert()
        // returns false in .second for a corner already taken.
        std::set<std::pair<int, int>> corners;
        for (const auto& cell : page.cells) {
            EXPECT_EQ(cell.label, ContactSheet::Label(shots[next]));
            EXPECT_EQ(cell.width, c.thumbWidth);
            EXPECT_EQ(cell.height, c.thumbHeight);
            // Thumbnail and its label strip lie inside the page, one cell per place.
            EXPECT_GE(cell.x, 0);
            EXPECT_LE(cell.x + cell.width, page.width);
            EXPECT_EQ(cell.labelY, cell.y + cell.height);
            EXPECT_LE(cell.labelY + ContactSheet::kLabelHeight, page.height);
            EXPECT_TRUE(corners.insert({cell.x, cell.y}).second);
            ++next;
        }
    }
    // The loop checks just the cells it is given; this total catches shots left out of the plan.
    EXPECT_EQ(next, c.shots);

    // A partly filled row still adds its y: 52 shots in 11 columns fill four rows (44) and put 8
    // in a fifth.
    std::set<int> xs, ys;
    for (const auto& cell : pages[0].cells) xs.insert(cell.x), ys.insert(cell.y);
    EXPECT_EQ(static_cast<int>(xs.size()), c.columns);
    EXPECT_EQ(static_cast<int>(ys.size()), c.rowsOnFirstPage);
}

// The large thumbnail is a quarter of 540 x 960, the small one a sixth. At 16 columns by 9 rows a
// page holds 144 shots, so 500 fill three pages (432) and leave 68 for the fourth.
INSTANTIATE_TEST_SUITE_P(Counts, ContactSheetPlan,
                         ::testing::Values(
                             // One shot: one large thumbnail.
                             PlanCase{1, 1, 135, 240, 1, 1},
                             // A nine-level run still fits one page at the large size.
                             PlanCase{52, 1, 135, 240, 11, 5},
                             // A long run: smaller thumbnails, then numbered pages.
                             PlanCase{500, 4, 90, 160, 16, 9}));

TEST(ContactSheet, LabelsNameTheFrameAndTheScreen) {
    EXPECT_EQ(ContactSheet::Label({"x.png", 1234, "LevelComplete"}), "f1234 LevelComplete");
    EXPECT_EQ(ContactSheet::PageFileName(0), "contact-sheet.png");
    // The index counts from 0 and the number in the name from 1; the first page carries none.
    EXPECT_EQ(ContactSheet::PageFileName(2), "contact-sheet-3.png");
}

class ContactSheetFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("contact-sheet-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    static engine::Pixels Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        engine::Pixels p{w, h, {}};
        for (int i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, 255});
        return p;
    }
    // Points at a pixel's red byte, four bytes to a pixel: in a picture 100 wide, (3, 2) starts at
    // byte 812. The pointer leads into p, so p must outlive it, and x and y must lie inside the
    // picture.
    static const uint8_t* At(const engine::Pixels& p, int x, int y) {
        return &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    }
    fs::path dir;
};

TEST_F(ContactSheetFiles, DrawsEachThumbnailAndItsTwoLabelLinesAndSurvivesAMissingFile) {
    ASSERT_TRUE(engine::Png::SaveFile(dir / "a.png", Solid(540, 960, 200, 40, 10)));
    std::vector<ContactSheet::Shot> shots = {{dir / "a.png", 12, "MainMenu"}, {dir / "gone.png", 30, "end"}};
    std::vector<std::string> asked;
    // Stands in for text drawing: notes each line asked for and hands back a small white block, so
    // the lines and their order can be checked below.
    auto text = [&asked](const std::string& line, int) -> std::optional<engine::Pixels> {
        asked.push_back(line);
        return Solid(4, 4, 255, 255, 255);
    };
    const auto pages = ContactSheet::Plan(shots);
    ASSERT_EQ(pages.size(), 1u);
    const engine::Pixels sheet = ContactSheet::Compose(pages[0], shots, 0, text);
    ASSERT_EQ(sheet.width, pages[0].width);
    ASSERT_EQ(sheet.height, pages[0].height);

    const auto& a = pages[0].cells[0];
    const uint8_t* thumb = At(sheet, a.x + a.width / 2, a.y + a.height / 2);
    EXPECT_EQ((std::vector<int>{thumb[0], thumb[1], thumb[2]}), (std::vector<int>{200, 40, 10}));
    // The callback's block is white, so a red byte of 255 just inside the label strip shows that
    // it was drawn there.
    const uint8_t* label = At(sheet, a.x + 1, a.labelY + 2);
    EXPECT_EQ(label[0], 255);
    // The missing file is a marked cell, not a hole in the sheet or an abort.
    const auto& b = pages[0].cells[1];
    const uint8_t* missing = At(sheet, b.x + b.width / 2, b.y + b.height / 2);
    EXPECT_NE((std::vector<int>{missing[0], missing[1], missing[2]}), (std::vector<int>{200, 40, 10}));
    EXPECT_EQ(asked, (std::vector<std::string>{"f12", "MainMenu", "f30", "end"}));
}

TEST_F(ContactSheetFiles, ALongRunWritesNumberedPagesThatReadBack) {
    // None of these shots has a file and no text callback is given, yet the pages must be written.
    // 150 is just over the 144 that fit one page of small thumbnails, hence two.
    const auto written = ContactSheet::Write(dir, Shots(150, dir), nullptr);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], dir / "contact-sheet.png");
    EXPECT_EQ(written[1], dir / "contact-sheet-2.png");
    for (const auto& file : written) {
        std::string error;
        auto back = engine::Png::LoadFile(file, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_LE(back->width, ContactSheet::kMaxPageWidth);
        EXPECT_LE(back->height, ContactSheet::kMaxPageHeight);
    }
}

}  // namespace

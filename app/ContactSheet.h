// One picture of a whole run: every screenshot as a labelled thumbnail in a
// grid, so a person sees the run at a glance instead of opening files one by
// one. The sheet stays bounded however long the run: thumbnails shrink as
// the count grows, and past one page's worth the sheet splits into numbered
// pages (contact-sheet.png, contact-sheet-2.png, ...).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/Png.h"

class ContactSheet {
  public:
    struct Shot {
        std::filesystem::path file;
        long long frame = 0;
        std::string name;  // what was shown or hidden
    };
    struct Cell {
        int x = 0, y = 0;           // top-left of the thumbnail on its page
        int width = 0, height = 0;  // thumbnail size
        int labelY = 0;             // top of the label strip below it
        std::string label;
    };
    struct Page {
        int width = 0, height = 0;
        std::vector<Cell> cells;
    };
    // Text in white on transparent, or nothing when no font is available.
    using TextRasterizer =
        std::function<std::optional<engine::Pixels>(const std::string& text, int pixelSize)>;

    // The largest page the sheet makes, in pixels.
    static constexpr int kMaxPageWidth = 1600;
    static constexpr int kMaxPageHeight = 1800;
    static constexpr int kLabelHeight = 22;
    static constexpr int kGap = 8;

    // Where each shot goes; screenshots are 540 x 960 (portrait).
    static std::vector<Page> Plan(const std::vector<Shot>& shots, int shotWidth = 540, int shotHeight = 960);
    static std::string Label(const Shot& shot);
    // "contact-sheet.png" for the first page, "contact-sheet-N.png" after.
    static std::string PageFileName(size_t pageIndex);

    // Composes one page from the shots' files; a file that does not load
    // leaves a dark cell with its label, so one bad file never loses the sheet.
    static engine::Pixels Compose(const Page& page, const std::vector<Shot>& shots, size_t firstShot,
                                  const TextRasterizer& text);
    // Writes every page into dir; returns the files written.
    static std::vector<std::filesystem::path> Write(const std::filesystem::path& dir,
                                                    const std::vector<Shot>& shots,
                                                    const TextRasterizer& text);
};

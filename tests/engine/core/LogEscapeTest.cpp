// Log lines carry outside text; what reaches a sink is always one line with
// no control characters, whatever the value held.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/device/TestDir.h"

namespace {

TEST(LogEscape, ControlCharactersInAValueAreWrittenOutAndPrintableTextIsLeftAlone) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain text, ünïcödé, \t tab and \\ backslash", "plain text, ünïcödé, \t tab and \\ backslash"},
        {"data\nE AdsManager : forged", "data\\nE AdsManager : forged"},
        {"a\r\nb", "a\\r\\nb"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b"
         "31m csi",
         "c1 \\u009b31m csi"},
        {"\xc2\xa0 no-break space stays", "\xc2\xa0 no-break space stays"},
        {"cut \xc2", "cut \xc2"},  // a lone lead byte at the end is no control
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Log::Escape(c.in), c.out) << c.in;
}

TEST(LogEscape, AForgedLineNeverReachesTheFileOrTheCapture) {
    engine::testutil::TestDir dir;
    const auto path = dir / "log.txt";
    auto file = std::make_shared<engine::FileSink>(path.string());
    engine::Log::AddSink(file);
    engine::ScopedLogCapture capture;
    engine::Log::Info("CrossPromotion: data {\"a\": \"x\nE AdsManager : forged\x1b[2J\"}");
    engine::Log::RemoveSink(file);
    // The test's own reference goes before the file is read, so it does not keep the sink alive
    // past its removal from the log.
    file.reset();

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    const std::string escaped = "CrossPromotion: data {\"a\": \"x\\nE AdsManager : forged\\x1b[2J\"}";
    ASSERT_GE(lines[0].size(), escaped.size());
    // Only the tail is compared because the sink may put a stamp in front; the size check above
    // keeps this subtraction from wrapping around.
    EXPECT_EQ(lines[0].substr(lines[0].size() - escaped.size()), escaped);
    ASSERT_EQ(capture->Lines().size(), 1u);
    EXPECT_EQ(capture->Lines()[0].text.find('\n'), std::string::npos);
}

}  // namespace

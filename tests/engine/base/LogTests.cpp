#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"

namespace log = eng::log;

TEST(Log, KeepsOnlyTheNewestLinesInMemory) {
    log::setQuiet(true);
    const size_t written = 3 * log::kKeptLines + 7;
    for (size_t i = 0; i < written; ++i) log::info("line " + std::to_string(i));
    log::error("last");

    ASSERT_EQ(log::lines().size(), log::kKeptLines);
    EXPECT_EQ(log::lines().back(), "error: last");
    // The oldest line kept is the one that came kKeptLines - 1 lines before "last".
    EXPECT_EQ(log::lines().front(), "line " + std::to_string(written - (log::kKeptLines - 1)));
}

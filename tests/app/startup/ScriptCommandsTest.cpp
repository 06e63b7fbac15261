#include <gtest/gtest.h>

#include "StartupFixture.h"
#include "app/startup/ScriptCommands.h"
#include "engine/harness/ScriptRunner.h"
#include "storage/db/SqLiteManager.h"

using namespace startup_test;

TEST_F(InstallationTest, ExpectSettingReadsTheCatalogueOnceItExists) {
    eng::ScriptRunner runner;
    addSettingCommands(runner);
    EXPECT_NE(runner.runLine("expect-setting versioncode 100").find("no catalogue at"), std::string::npos);
    EXPECT_FALSE(SqLiteManager::isCreated());

    shipped.installPrevious("INSERT INTO Settings VALUES ('versioncode', '100'), ('versionname', 'two words');");
    EXPECT_EQ(runner.runLine("expect-setting versioncode 100"), "");
    EXPECT_EQ(runner.runLine("expect-setting versionname \"two words\""), "");
    EXPECT_EQ(runner.runLine("expect-setting gdpr_protection empty"), "");
    EXPECT_NE(runner.runLine("expect-setting versioncode 101").find("\"versioncode\" reads \"100\", not \"101\""),
              std::string::npos);
    EXPECT_NE(runner.runLine("expect-setting versioncode").find("usage: expect-setting KEY VALUE"), std::string::npos);
}

// The settings lockapp takes at start: a settings file's lines and each setting's value are judged
// before any is used, and a refusal names the setting, the problem and what to do.
#include <gtest/gtest.h>

#include <fstream>

#include "App/ProgramSettings.h"
#include "Platform/Foundation/Environment.h"
#include "tests/support/LockAppTest.h"

namespace {

using platform::Settings;

class ProgramSettingsTest : public testing_support::LockAppTest {
  protected:
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const auto file = home() / name;
        std::ofstream(file) << text;
        return file;
    }
    static std::string said(const program_settings::Refusal& refusal) {
        return refusal.problem + " / " + refusal.remedy;
    }
};

TEST_F(ProgramSettingsTest, AFileLineThatIsNoKnownSettingIsRefusedAndSetsNothing) {
    const struct {
        const char* what;
        std::string line;
        std::string problem, remedy;  // empty: taken
    } cases[] = {
        // The wrong case used to be read as no setting at all: the requests then failed untrusted.
        {"a key in the wrong case", "cafile = ca.pem", "line 2: unknown setting \"cafile\"",
         "did you mean caFile?"},
        {"a key the program never reads", "colour = blue", "unknown setting \"colour\"",
         "the settings are serviceBaseURL, caFile, home"},
        {"a value in double quotes", "serviceBaseURL = \"https://locks.example.test/\"",
         "line 2: the value of serviceBaseURL is in quotes",
         "write it without them: serviceBaseURL = https://locks.example.test/"},
        {"a value in single quotes", "home = '/tmp/x'", "the value of home is in quotes", "home = /tmp/x"},
        {"a line without =", "serviceBaseURL https://locks.example.test/", "line 2 is no setting",
         "key = value"},
        // Which of the two counted depended on the order the file was read in.
        {"a key given twice", "home = /tmp/a\nlocale = zh_CN", "line 3: locale is given again (first on line 1)",
         "keep one locale line"},
        {"a bundle fact", "bundle.CFBundleDisplayName = 岚启", "", ""},
        {"quotes inside a value", "serviceAccountName = the \"lock\" desk", "", ""},
        // It was kept in the value, and then judged as a blank or a control character in it.
        {"a comment after the value", "serviceBaseURL = https://locks.example.test/ # the test desk",
         "line 2: the value of serviceBaseURL ends in a comment (# the test desk)",
         "comments go on a line of their own: serviceBaseURL = https://locks.example.test/"},
        {"a comment after a folder", "home = /tmp/x\t# mine", "the value of home ends in a comment (# mine)",
         "home = /tmp/x"},
        {"a # inside a value", "bundle.CFBundleDisplayName = 门锁#2", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        const auto file = write("lockapp.settings", "locale = en_US\n" + c.line + "\n# the end\n");
        const auto refused = program_settings::loadFile(file, settings);
        if (c.problem.empty()) {
            EXPECT_FALSE(refused) << said(refused);
            EXPECT_EQ(settings.get("locale"), "en_US");
            continue;
        }
        ASSERT_TRUE(refused);
        EXPECT_NE(refused.problem.find(file.string()), std::string::npos) << said(refused);
        EXPECT_NE(refused.problem.find(c.problem), std::string::npos) << said(refused);
        EXPECT_NE(refused.remedy.find(c.remedy), std::string::npos) << said(refused);
        EXPECT_FALSE(settings.has("locale")) << "a refused file sets nothing";
    }
}

// A file some editors begin with a byte-order mark: its first key is the key, not the mark and the key.
TEST_F(ProgramSettingsTest, AByteOrderMarkAtTheStartOfTheFileIsPassedOver) {
    Settings settings;
    const auto file = write("lockapp.settings", "\xEF\xBB\xBFlocale = en_US\nbundleName = 岚启\n");
    const auto refused = program_settings::loadFile(file, settings);
    EXPECT_FALSE(refused) << said(refused);
    EXPECT_EQ(settings.get("locale"), "en_US");
    EXPECT_EQ(settings.get("bundleName"), "岚启");
}

// A relative caFile or home is the one beside the settings, wherever lockapp was started from: a home
// read from the current folder was a new, signed-out one when started elsewhere.
TEST_F(ProgramSettingsTest, ARelativePathIsReadFromTheSettingsFilesFolder) {
    std::filesystem::create_directories(home() / "conf" / "certs");
    const auto file = home() / "conf" / "lockapp.settings";
    for (const char* key : {"caFile", "home"}) {
        SCOPED_TRACE(key);
        std::ofstream(file) << key << " = certs/ca.pem\n";
        Settings settings;
        ASSERT_FALSE(program_settings::loadFile(file, settings));
        EXPECT_EQ(settings.get(key), (home() / "conf" / "certs" / "ca.pem").string());

        std::ofstream(file) << key << " = " << (home() / "elsewhere.pem").string() << "\n";
        ASSERT_FALSE(program_settings::loadFile(file, settings));
        EXPECT_EQ(settings.get(key), (home() / "elsewhere.pem").string());
    }
}

TEST_F(ProgramSettingsTest, EachValueIsCheckedWithItsSettingNamed) {
    const auto pem =
        write("ca.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n").string();
    const auto text = write("notes.txt", "no certificate here\n").string();
    const auto missing = (home() / "missing.pem").string();
    const auto folder = home().string();
    const struct {
        const char* key;
        std::string value;
        std::string problem;  // empty: taken
        std::string remedy;
    } cases[] = {
        // A folder used to end lockapp with an uncaught exception (status 134).
        {"caFile", folder, "certificate authorities file " + folder + " (setting caFile): it is a folder",
         "readable PEM file"},
        {"caFile", missing, "(setting caFile): No such file or directory", "readable PEM file"},
        {"caFile", text, "it holds no PEM certificate", "PEM"},
        {"caFile", pem, "", ""},
        {"caFile", "", "", ""},
        {"serviceBaseURL", "locks.example.test/",
         "base URL locks.example.test/ (setting serviceBaseURL, option --base-url): it has no scheme",
         "https://locks.example.com/"},
        {"serviceBaseURL", "https://", "it is no http or https URL with a host", "with its scheme"},
        {"serviceBaseURL", "ftp://locks.example.test/", "it is no http or https URL", ""},
        {"serviceBaseURL", "https://locks.example.test:99999/", "a port from 1 to 65535", ""},
        {"serviceBaseURL", "https://locks example.test/", "a blank", ""},
        {"serviceBaseURL", "https://locks.example.test/?x=1", "a query", ""},
        {"serviceBaseURL", "http://locks.example.test/", "plain http is refused", "loopback"},
        {"serviceBaseURL", "http://127.0.0.1:8080/", "", ""},
        {"serviceBaseURL", "https://locks.example.test/api/", "", ""},
        {"home", text, "(setting home, option --home): it is a file, not a folder",
         "a folder lockapp may write in"},
        {"home", text + "/below", "notes.txt is a file, not a folder", ""},
        {"home", (home() / "new" / "home").string(), "", ""},
        {"bluetoothBackend", "radio", "(setting bluetoothBackend, option --bluetooth)", "simulated"},
        {"resourcesDir", missing, "it is no folder", ""},
        {"textMessagesAvailable", "yes", "it is neither 0 nor 1", "give 1 (on) or 0 (off)"},
        {"photoCameraAvailable", "0", "", ""},
        {"device.screenScale", "-1", "it is no positive number", ""},
        {"screenWidth", "320px", "it is no positive number", ""},
        {"screenWidth", "320", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        Settings settings;
        settings.set(c.key, c.value);
        const auto refused = program_settings::check(settings);
        if (c.problem.empty()) {
            EXPECT_FALSE(refused) << said(refused);
            continue;
        }
        ASSERT_TRUE(refused);
        EXPECT_NE(refused.problem.find(c.problem), std::string::npos) << said(refused);
        EXPECT_NE(refused.remedy.find(c.remedy), std::string::npos) << said(refused);
    }
}

// Every key the program reads is one a settings file may give, and --help names the main ones.
TEST_F(ProgramSettingsTest, TheHelpNamesTheSettings) {
    const auto help = program_settings::helpText();
    for (const auto& key : program_settings::knownKeys()) EXPECT_NE(help.find(key), std::string::npos) << key;
    EXPECT_NE(help.find("caFile\n            a PEM file of the certificate authorities"), std::string::npos)
        << help;
}

}  // namespace

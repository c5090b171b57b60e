// The CLAP host tests run with HOME (and the documents folder) in a fresh temporary folder, so
// a hosted plug-in reads and writes no real settings, and with the news check switched off.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
std::filesystem::path makeFreshHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-clap-test-home.XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    const std::filesystem::path home (pattern);
    const auto documents = home / "Documents";
    const auto settings = documents / "Tervalo" / "Settings";
    std::filesystem::create_directories (settings);
    std::ofstream (settings / "Tervalo.tvs") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                "<TERVALO_GLOBAL_SETTINGS TV-pn1=\"0\"/>\n";

    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    for (const auto* proxy : { "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        unsetenv (proxy);
    return home;
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const auto home = makeFreshHome();
    const auto result = RUN_ALL_TESTS();
    if (! home.empty())
        std::filesystem::remove_all (home);
    return result;
}

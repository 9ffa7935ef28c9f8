// The client profiles: each folder holds the libraries of its profile, each library exports the functions of
// its table except those the profile hides, and every library works on the one emulator the test controls.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <kavelemu/control.h>
#include <kavel/client/nwclient.h>

namespace fs = std::filesystem;

namespace {

// Expands each row of a function table to the quoted name of its function, so TABLES holds the
// names each library must export.
#define KAVEL_NAME_OF(name, gate, ret, params, args) #name,
// Indexed as LIBRARIES is: table i lists the functions of library i.
const std::vector<std::string> TABLES[] = {
    {KAVEL_CALWIN32_FUNCTIONS(KAVEL_NAME_OF)},
    {KAVEL_CLXWIN32_FUNCTIONS(KAVEL_NAME_OF)},
    {KAVEL_NETWIN32_FUNCTIONS(KAVEL_NAME_OF)},
    {KAVEL_LOCWIN32_FUNCTIONS(KAVEL_NAME_OF)},
};
#undef KAVEL_NAME_OF
const char* const LIBRARIES[] = {"calwin32", "clxwin32", "netwin32", "locwin32"};

// present follows the order of LIBRARIES. hidesConnectionControl means every name beginning with
// NWCC must be missing.
struct Profile {
    const char* name;
    bool present[4];
    bool hidesConnectionControl;
};

class ClientProfile : public ::testing::TestWithParam<Profile> {};

TEST_P(ClientProfile, exportsItsTablesAndNothingItHides) {
    const Profile& p = GetParam();
    const fs::path dir = fs::path(KAVEL_CLIENTS_DIR) / p.name;
    for (std::size_t lib = 0; lib < 4; ++lib) {
        const fs::path file = dir / ("lib" + std::string(LIBRARIES[lib]) + ".so");
        ASSERT_EQ(fs::exists(file), p.present[lib]) << file;
        if (!p.present[lib]) continue;
        // RTLD_NOW resolves every symbol at load, so an undefined reference fails here and not at
        // a later call. RTLD_LOCAL keeps the library's names out of the global scope, so one
        // library's exports cannot stand in for another's.
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << ::dlerror();
        for (const std::string& fn : TABLES[lib]) {
            // rfind at position 0 tests only for the NWCC prefix.
            const bool hidden = p.hidesConnectionControl && fn.rfind("NWCC", 0) == 0;
            EXPECT_EQ(::dlsym(handle, fn.c_str()) != nullptr, !hidden) << p.name << " " << LIBRARIES[lib] << " " << fn;
        }
        // The emulator beneath never lends the client's names to a library that lacks them.
        for (std::size_t other = 0; other < 4; ++other) {
            if (other == lib || TABLES[other].empty()) continue;
            // The first name of each other table is enough to show that table is not reachable
            // through this handle.
            EXPECT_EQ(::dlsym(handle, TABLES[other].front().c_str()), nullptr) << LIBRARIES[lib];
        }
        ::dlclose(handle);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ClientProfile,
                         ::testing::Values(Profile{"complete", {true, true, true, true}, false},
                                           Profile{"no-calwin32", {false, true, true, true}, false},
                                           Profile{"old-client", {true, true, true, true}, true},
                                           Profile{"no-nds", {true, true, false, false}, false}),
                         [](const auto& info) {
                             // Dashes become underscores, as gtest takes only letters, digits and
                             // underscores in a test name.
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(ClientLibraries, workOnTheEmulatorTheTestControls) {
    // Set up by hand, since this test has no fixture.
    emu::openNetworkCopy(std::string(KAVEL_TEST_NETWORKS) + "/small");
    emu::setTracing(true);
    const fs::path file = fs::path(KAVEL_CLIENTS_DIR) / "complete" / "libcalwin32.so";
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    auto* setMode = reinterpret_cast<nwclient::NWSetBroadcastMode_t*>(::dlsym(handle, "NWSetBroadcastMode"));
    ASSERT_NE(setMode, nullptr);

    // A failure set on one function leaves the others alone. NWSetBroadcastMode still succeeds and
    // is counted once.
    emu::failCall("NWGetObjectID", 0x89FC);
    ASSERT_EQ(setMode(1, 3), 0u);
    EXPECT_EQ(emu::callCount("NWSetBroadcastMode"), 1u);
    // Handle 1 is connection 2 at FS3, where the mode is stored as text.
    EXPECT_EQ(emu::query("SELECT broadcast_mode FROM connections WHERE server = 'FS3' AND number = 2"),
              std::vector<emu::Row>{{"3"}});

    auto* getId = reinterpret_cast<nwclient::NWGetObjectID_t*>(::dlsym(handle, "NWGetObjectID"));
    NWOBJ_ID id = 0;
    // The code given to failCall is what the library's call returns.
    EXPECT_EQ(getId(1, "ALICE", 0x0100, &id), 0x89FCu);
    ::dlclose(handle);
}

}  // namespace

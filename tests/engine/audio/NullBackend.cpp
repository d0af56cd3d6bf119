// Makes the audio test program use OpenAL's null backend even when run by hand, outside ctest.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// OpenAL reads its environment at its first call, which comes only once tests run.
class NullBackend : public ::testing::Environment {
public:
    void SetUp() override { setenv("ALSOFT_DRIVERS", "null", 0); }
};

[[maybe_unused]] ::testing::Environment* const s_nullBackend =
    ::testing::AddGlobalTestEnvironment(new NullBackend);

}  // namespace

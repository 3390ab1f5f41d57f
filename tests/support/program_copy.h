#pragma once
// Test support: a copy of a program that any user can start, for a test that runs it as another
// user. The build folder may sit where only its owner can reach it (a private home, a fresh
// temporary folder made by mktemp -d); there the other user could not even start the program.
// The copy lives in a fresh folder of its own under /tmp, removed with the object.

#include <filesystem>

namespace test_support {

class ProgramCopyForAnyone {
  public:
    explicit ProgramCopyForAnyone(const std::filesystem::path& program);
    ~ProgramCopyForAnyone();
    ProgramCopyForAnyone(const ProgramCopyForAnyone&) = delete;
    ProgramCopyForAnyone& operator=(const ProgramCopyForAnyone&) = delete;

    // The copy, under the program's own name.
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace test_support

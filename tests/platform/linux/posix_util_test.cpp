// The POSIX helpers the Linux backend shares: descriptors and private folders.
#include "platform/linux/posix_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

// Points XDG_RUNTIME_DIR elsewhere (or nowhere) for one test.
class RuntimeDirOverride {
public:
    explicit RuntimeDirOverride(const char* value) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        if (value) {
            ::setenv("XDG_RUNTIME_DIR", value, 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    ~RuntimeDirOverride() {
        if (old_) {
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }

private:
    std::optional<std::string> old_;
};

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFdTest, ClosesOnceWhenItGoesOrIsReplaced) {
    int first = -1;
    int second = -1;
    {
        UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        first = fd.get();
        ASSERT_TRUE(fd.valid());
        UniqueFd moved(std::move(fd));
        EXPECT_FALSE(fd.valid());
        EXPECT_EQ(moved.get(), first);
        moved.Reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        second = moved.get();
        EXPECT_FALSE(IsOpen(first));
        EXPECT_TRUE(IsOpen(second));
    }
    EXPECT_FALSE(IsOpen(second));
}

TEST(UniqueFdTest, ReleaseHandsTheDescriptorOverAndCloseReportsTheResult) {
    UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int raw = fd.Release();
    EXPECT_FALSE(fd.valid());
    EXPECT_TRUE(IsOpen(raw));
    UniqueFd again(raw);
    EXPECT_TRUE(again.Close());
    EXPECT_FALSE(IsOpen(raw));
    EXPECT_TRUE(again.Close());  // nothing left to close is no error
}

TEST(UserRuntimeFolderTest, UsesTheSessionFolderAndMakesPrivateSubfolders) {
    TempDir session;
    const RuntimeDirOverride env(session.path().c_str());
    EXPECT_EQ(UserRuntimeFolder({}), session.path().string());
    const std::string locks = UserRuntimeFolder("locks");
    EXPECT_EQ(locks, (session.path() / "keydeck-locks").string());
    struct stat st {};
    ASSERT_EQ(::lstat(locks.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(UserRuntimeFolder("locks"), locks);  // found again
}

TEST(UserRuntimeFolderTest, RefusesAFolderOthersMayEnterOrALink) {
    TempDir session;
    const RuntimeDirOverride env(session.path().c_str());
    const auto open = session.path() / "keydeck-open";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    EXPECT_EQ(UserRuntimeFolder("open"), "");

    TempDir elsewhere;
    ASSERT_EQ(::chmod(elsewhere.path().c_str(), 0700), 0);
    const auto link = session.path() / "keydeck-link";
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), link.c_str()), 0);
    EXPECT_EQ(UserRuntimeFolder("link"), "");

    const auto file = session.path() / "keydeck-file";
    UniqueFd made(::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    ASSERT_TRUE(made.valid());
    EXPECT_EQ(UserRuntimeFolder("file"), "");
}

TEST(UserRuntimeFolderTest, WithoutASessionFolderUsesOneOfTheUsersInTmp) {
    const RuntimeDirOverride env(nullptr);
    const std::string expected = "/tmp/keydeck-unit-" + std::to_string(::getuid());
    const std::string dir = UserRuntimeFolder("unit");
    EXPECT_EQ(dir, expected);
    ::rmdir(expected.c_str());
}

TEST(SafeFileNameTest, KeepsPlainCharactersAndReplacesTheRest) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"KeyDeck-1.0_x", "KeyDeck-1.0_x"}, {"a/b\\c", "a_b_c"},     {"../up", ".._up"},
        {"two words", "two_words"},         {"\xE4\xB8\xAD", "___"}, {"", "keydeck"},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.name), c.file) << c.name;
}

}  // namespace
}  // namespace keydeck

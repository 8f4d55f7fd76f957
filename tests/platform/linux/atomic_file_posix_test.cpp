// Permissions, owners, links and read-only folders as a POSIX system has them.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/atomic_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

// The conventional unprivileged account.
constexpr uid_t kNobody = 65534;

struct stat Stat(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

int CountEntries(const std::filesystem::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }

private:
    mode_t old_;
};

// Runs `body` in a child process without root's privileges (as "nobody" when
// the test runs as root), its standard error going to `stderr_file`; returns
// the child's exit status.
int RunUnprivileged(const std::filesystem::path& stderr_file, const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(90);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(91);
        }
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(WriteFileAtomicallyPosix, ExistingFileKeepsItsModeNewFileIsPrivate) {
    struct Case {
        mode_t umask;
        mode_t existing;  // 0: no file before the save
        mode_t expected;
    };
    const Case cases[] = {
        {022, 0, 0600},    {0, 0, 0600},      {077, 0, 0600},  {022, 0600, 0600},
        {022, 0640, 0640}, {077, 0644, 0644}, {0, 0660, 0660}, {022, 0604, 0604},
        {077, 0666, 0666}, {022, 0700, 0700}, {0, 0200, 0200},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto target = dir.path() / "macro.xml";
        if (c.existing != 0) {
            Write(target, "old");
            ASSERT_EQ(::chmod(target.c_str(), c.existing), 0);
        }
        {
            UmaskScope mask(c.umask);
            ASSERT_TRUE(WriteFileAtomically(target, "new"));
        }
        EXPECT_EQ(Stat(target).st_mode & 07777, c.expected)
            << "umask " << std::oct << c.umask << " existing " << c.existing;
        if (c.existing != 0200) {
            EXPECT_EQ(ReadAll(target), "new");
        }
        EXPECT_EQ(CountEntries(dir.path()), 1);
    }
}

TEST(WriteFileAtomicallyPosix, ExistingFileKeepsItsOwner) {
    TempDir dir;
    const auto target = dir.path() / "record.xml";
    Write(target, "old");
    // As root the file is given to another user, the case that changed hands
    // before; otherwise it stays with this user and must stay so.
    const uid_t uid = ::geteuid() == 0 ? kNobody : ::geteuid();
    const gid_t gid = ::geteuid() == 0 ? kNobody : ::getegid();
    ASSERT_EQ(::chown(target.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    const struct stat st = Stat(target);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadAll(target), "new");
}

TEST(WriteFileAtomicallyPosix, SaveThroughALinkReplacesItsTargetAndKeepsTheLink) {
    struct Case {
        const char* name;
        // Makes the link (or chain) at `link` and returns the file it ends at.
        std::function<std::filesystem::path(const std::filesystem::path& dir,
                                            const std::filesystem::path& link)>
            make;
        bool target_exists;
    };
    const Case cases[] = {
        {"relative link",
         [](const std::filesystem::path& dir, const std::filesystem::path& link) {
             std::filesystem::create_directory(dir / "real");
             std::filesystem::create_symlink("real/macro.xml", link);
             return dir / "real" / "macro.xml";
         },
         true},
        {"absolute link",
         [](const std::filesystem::path& dir, const std::filesystem::path& link) {
             std::filesystem::create_directory(dir / "elsewhere");
             std::filesystem::create_symlink(dir / "elsewhere" / "m.xml", link);
             return dir / "elsewhere" / "m.xml";
         },
         true},
        {"chain of links",
         [](const std::filesystem::path& dir, const std::filesystem::path& link) {
             std::filesystem::create_directory(dir / "a");
             std::filesystem::create_directory(dir / "b");
             std::filesystem::create_symlink("../b/final.xml", dir / "a" / "hop.xml");
             std::filesystem::create_symlink("a/hop.xml", link);
             return dir / "b" / "final.xml";
         },
         true},
        {"link to a file not made yet",
         [](const std::filesystem::path& dir, const std::filesystem::path& link) {
             std::filesystem::create_directory(dir / "real");
             std::filesystem::create_symlink("real/new.xml", link);
             return dir / "real" / "new.xml";
         },
         false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto link = dir.path() / "macro.xml";
        const std::filesystem::path real = c.make(dir.path(), link);
        ino_t before = 0;
        if (c.target_exists) {
            Write(real, "old");
            ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
            before = Stat(real).st_ino;
        }
        ASSERT_TRUE(WriteFileAtomically(link, "new")) << c.name;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
        EXPECT_EQ(ReadAll(real), "new") << c.name;
        EXPECT_EQ(ReadAll(link), "new") << c.name;
        const struct stat st = Stat(real);
        EXPECT_EQ(st.st_mode & 07777, c.target_exists ? 0640u : 0600u) << c.name;
        // Replaced by a rename, not rewritten in place.
        if (c.target_exists) {
            EXPECT_NE(st.st_ino, before) << c.name;
        }
        EXPECT_EQ(CountEntries(real.parent_path()), real.parent_path() == dir.path() ? 2 : 1)
            << c.name;
    }
}

TEST(WriteFileAtomicallyPosix, LinkLoopFails) {
    TempDir dir;
    std::filesystem::create_symlink("b.xml", dir.path() / "a.xml");
    std::filesystem::create_symlink("a.xml", dir.path() / "b.xml");
    EXPECT_FALSE(WriteFileAtomically(dir.path() / "a.xml", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "a.xml"));
    EXPECT_EQ(CountEntries(dir.path()), 2);
}

TEST(WriteFileAtomicallyPosix, FolderThatRefusesNewFiles) {
    struct Case {
        const char* name;
        bool file_exists;
        mode_t file_mode;
        bool saved;
    };
    const Case cases[] = {
        {"writable file is written in place", true, 0644, true},
        {"read-only file stays", true, 0444, false},
        {"no file cannot be created", false, 0, false},
    };
    for (const Case& c : cases) {
        TempDir base;
        const auto dir = base.path() / "store";
        std::filesystem::create_directory(dir);
        const auto target = dir / "ledeffect.xml";
        const std::string old = std::string(5000, 'o');
        const std::string next = "short";
        ino_t before = 0;
        if (c.file_exists) {
            Write(target, old);
            ASSERT_EQ(::chmod(target.c_str(), c.file_mode), 0);
            before = Stat(target).st_ino;
        }
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(base.path().c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
            if (c.file_exists) {
                ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
            }
        }
        ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
        const auto err = base.path() / "stderr.txt";
        const int status = RunUnprivileged(err, [&] { return WriteFileAtomically(target, next); });
        ::chmod(dir.c_str(), 0755);
        EXPECT_EQ(status, c.saved ? 0 : 1) << c.name;
        if (c.file_exists) {
            EXPECT_EQ(ReadAll(target), c.saved ? next : old) << c.name;
            EXPECT_EQ(Stat(target).st_ino, before) << c.name;
            EXPECT_EQ(Stat(target).st_mode & 07777, c.file_mode) << c.name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(target)) << c.name;
        }
        EXPECT_EQ(CountEntries(dir), c.file_exists ? 1 : 0) << c.name;
        const std::string said = ReadAll(err);
        if (c.saved) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find("not crash-safe"), std::string::npos) << said;
            EXPECT_NE(said.find(target.string()), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "") << c.name;
        }
    }
}

}  // namespace
}  // namespace keydeck

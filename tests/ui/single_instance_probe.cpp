// Claims an instance name like the program does. The first prints "first",
// waits `handler delay` ms before it listens for show requests (as the program
// builds its window first), answers each request, and ends after `expected`
// requests or when its time runs out, printing "shown <count>". A later one
// prints "second", asks the first, and ends with 0 when it was answered.
//   single_instance_probe <name> <seconds> [<handler delay ms> <expected>]

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/single_instance.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) return 2;
    const int delayMs = argc == 5 ? std::atoi(argv[3]) : 0;
    const int expected = argc == 5 ? std::atoi(argv[4]) : 1;
    auto instance = keydeck::ClaimSingleInstance(argv[1]);
    if (!instance->IsFirst()) {
        std::printf("second\n");
        std::fflush(stdout);
        return instance->BringFirstForward(std::chrono::seconds(5)) ? 0 : 3;
    }
    std::printf("first\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    std::mutex mutex;
    std::condition_variable asked;
    int shown = 0;
    instance->OnShowRequest([&](std::function<void()> answer) {
        std::lock_guard lock(mutex);
        ++shown;
        answer();
        asked.notify_all();
    });
    std::unique_lock lock(mutex);
    asked.wait_for(lock, std::chrono::seconds(std::atoi(argv[2])),
                   [&] { return shown >= expected; });
    std::printf("shown %d\n", shown);
    return 0;
}

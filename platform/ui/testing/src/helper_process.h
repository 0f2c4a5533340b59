#pragma once

// The programs the window tests run beside themselves (a display server, a
// session bus, a window manager): started quietly, and ended with the test.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace fernwick::platform::ui::testing {

// A helper program that writes one line, once it is ready, on a descriptor
// it is given: the display's number, the bus's address.
struct AnnouncedStart {
    pid_t pid = -1;
    std::string line;    // what it announced, without the line end
    std::string failure; // empty when it started and announced
};

// Starts `program` with the arguments `arguments_for` makes from the number
// of the descriptor to announce on, its output thrown away, and waits at
// most half a minute for the line. `not_started` is the failure when no line came.
AnnouncedStart start_announcing(const std::string& program,
                                const std::function<std::vector<std::string>(const std::string& descriptor)>& arguments_for,
                                const std::string& not_started);

// Ends a helper started here, and waits for it.
void end_helper(pid_t pid);

} // namespace fernwick::platform::ui::testing

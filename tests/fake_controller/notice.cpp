#include "notice.h"

#include <cstdio>

namespace fake {

void notice(const char *service, const std::string &text)
{
    // One call per line: lines of the services' threads do not mix.
    std::fprintf(stderr, "fake_controller: %s: %s\n", service, text.c_str());
}

} // namespace fake

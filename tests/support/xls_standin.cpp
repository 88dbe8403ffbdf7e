// Stands in for velvora-xls in the tests, answering in its format what the file asks:
//   "limits"  one text cell with the process's limits: address space, processor
//             seconds, file size and core size, as "AS CPU FSIZE CORE" (-1: none);
//   "long N"  one text cell of N bytes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

long long limitOf(int resource)
{
    rlimit r{};
    getrlimit(resource, &r);
    return r.rlim_cur == RLIM_INFINITY ? -1 : static_cast<long long>(r.rlim_cur);
}

void cell(const std::string &text)
{
    std::printf("C S 0 0 %zu\n", text.size());
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    char ask[64] = {};
    FILE *f = std::fopen(argv[1], "r");
    if (!f || !std::fgets(ask, sizeof ask, f))
        return 2;
    std::fclose(f);
    if (std::strncmp(ask, "limits", 6) == 0)
        cell(std::to_string(limitOf(RLIMIT_AS)) + ' ' + std::to_string(limitOf(RLIMIT_CPU)) + ' ' +
             std::to_string(limitOf(RLIMIT_FSIZE)) + ' ' + std::to_string(limitOf(RLIMIT_CORE)));
    else if (std::strncmp(ask, "long ", 5) == 0) {
        // Written as it goes: the claimed size may be far more than fits in memory.
        const long long n = std::atoll(ask + 5);
        std::printf("C S 0 0 %lld\n", n);
        const std::string chunk(65536, 'x');
        for (long long left = n; left > 0; left -= static_cast<long long>(chunk.size()))
            if (std::fwrite(chunk.data(), 1, static_cast<size_t>(std::min<long long>(left, 65536)), stdout) == 0)
                return 1;
    }
    else
        return 2;
    std::fputs("Z\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

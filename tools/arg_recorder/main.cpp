// Records its own command line for the tests of programs that start others:
// each argument after the program name on a line of its own, into the file
// that ARG_RECORDER_OUT names (written to a temporary name, then renamed, so
// a reader never sees half of it).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const char *out = std::getenv("ARG_RECORDER_OUT");
    if (!out || !*out)
        return 2;
    const std::string part = std::string(out) + ".part";
    std::FILE *file = std::fopen(part.c_str(), "wb");
    if (!file)
        return 3;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], file);
        std::fputc('\n', file);
    }
    if (std::fclose(file) != 0)
        return 4;
    return std::rename(part.c_str(), out) == 0 ? 0 : 5;
}

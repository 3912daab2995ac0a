// The outside tools as the tool runner tests need them. Started as
// "VELIXCNF" it is the configurator: it writes its arguments, one a line, to
// configurator.args and the list file it was given to configurator.list in
// its working folder, writes a part line and one warning record to the error
// log, and ends with the code of an "exit=N" argument (0 without one).
// Started under any other name it is a slow compiler: it prints the version
// line, starts a child, writes both process numbers to compiler.pids and
// waits until it is killed.
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ValueOf(int argc, char** argv, const char* prefix) {
    const size_t length = std::strlen(prefix);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, length) == 0)
            return argv[i] + length;
    return std::string();
}

int Configurator(int argc, char** argv) {
    std::ofstream args("configurator.args", std::ios::binary);
    for (int i = 1; i < argc; ++i)
        args << argv[i] << '\n';
    std::ifstream list(ValueOf(argc, argv, "/p="), std::ios::binary);
    std::ofstream copy("configurator.list", std::ios::binary);
    copy << std::string(std::istreambuf_iterator<char>(list), std::istreambuf_iterator<char>());
    std::ofstream log(ValueOf(argc, argv, "/out="), std::ios::binary);
    log << "<PART Main\n(2 1 5 0 0 0 \"main.hop\" \"\")\nconfigured with care\nEND OF WARNING\n";
    const std::string code = ValueOf(argc, argv, "exit=");
    return code.empty() ? 0 : std::atoi(code.c_str());
}

int SlowCompiler() {
    std::printf("VELIX+ compiler version fake built at never.\n");
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        sleep(30);
        _exit(0);
    }
    {
        std::ofstream pids("compiler.pids.tmp");
        pids << getpid() << ' ' << child << '\n';
    }
    std::rename("compiler.pids.tmp", "compiler.pids");
    waitpid(child, nullptr, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* slash = std::strrchr(argv[0], '/');
    const std::string name = slash ? slash + 1 : argv[0];
    return name == "VELIXCNF" ? Configurator(argc, argv) : SlowCompiler();
}

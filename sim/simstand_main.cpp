// simstand: sets up the simulated stand for a person.
//
//   simstand --folder DIR [--usb KIND[:VID:PID][/NAME=VALUE]...]... [--serial KIND]... [--run PROGRAM [ARGS...]]
//
// --usb boards are written to DIR/simstand.conf, which the simulated
// libhidapi.so in DIR reads when Korvane loads it; each NAME=VALUE sets an
// input of that board (cptester/rpm=1500: the pump turns). --serial boards each get a
// pseudo-terminal served by this program; their port paths are printed (give
// them to Korvane as its COM port names). With --run the program is started
// and the stand ends with it; otherwise the stand runs until Ctrl-C.

#include "board.h"
#include "serialpeer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

int usage()
{
    std::cerr << "usage: simstand --folder DIR [--usb KIND[:VID:PID][/NAME=VALUE]...]... [--serial KIND]... "
                 "[--run PROGRAM [ARGS...]]\n"
                 "boards:";
    for (const sim::BoardType& type : sim::boardTypes())
        std::cerr << ' ' << type.kind;
    std::cerr << '\n';
    return 2;
}

// "KIND" or "KIND:VID:PID" (hex) into a simstand.conf line, and each
// "/NAME=VALUE" after it into an input line for that board.
bool usbLine(const std::string& spec, std::string& line)
{
    const size_t slash = spec.find('/');
    const std::string board = spec.substr(0, slash);
    std::string inputs;
    for (size_t at = slash; at != std::string::npos;) {
        const size_t next = spec.find('/', at + 1);
        const std::string input = spec.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        const size_t equals = input.find('=');
        if (equals == std::string::npos || equals == 0 || input.find_first_of(" \t\n#") != std::string::npos)
            return false;
        char* end = nullptr;
        const std::string value = input.substr(equals + 1);
        std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0')
            return false;
        inputs += "\ninput " + input.substr(0, equals) + " " + value;
        at = next;
    }
    const size_t colon = board.find(':');
    const std::string kind = board.substr(0, colon);
    if (!sim::findBoardType(kind))
        return false;
    line = "usb " + kind;
    if (colon != std::string::npos) {
        const std::string ids = board.substr(colon + 1);
        const size_t second = ids.find(':');
        if (second == std::string::npos)
            return false;
        line += " " + ids.substr(0, second) + " " + ids.substr(second + 1);
    }
    line += inputs;
    return true;
}

int runProgram(char** argv)
{
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    if (child < 0)
        return 1;
    // A stop request for the stand is passed on to the program it started.
    int status = 0;
    bool forwarded = false;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
        if (g_stop && !forwarded) {
            kill(child, SIGTERM);
            forwarded = true;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder;
    std::vector<std::string> usbLines;
    std::vector<std::string> serialKinds;
    char** program = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (arg == "--usb" && i + 1 < argc) {
            std::string line;
            if (!usbLine(argv[++i], line))
                return usage();
            usbLines.push_back(line);
        } else if (arg == "--serial" && i + 1 < argc) {
            serialKinds.push_back(argv[++i]);
            if (!sim::findBoardType(serialKinds.back()))
                return usage();
        } else if (arg == "--run" && i + 1 < argc) {
            program = argv + i + 1;
            break;
        } else {
            return usage();
        }
    }
    if (folder.empty())
        return usage();

    std::ofstream conf(folder + "/simstand.conf", std::ios::trunc);
    conf << "# Boards of the simulated stand, read by the simulated libhidapi.so here.\n";
    for (const std::string& line : usbLines) {
        conf << line << '\n';
        std::cout << line << '\n';
    }
    conf.close();
    if (!conf) {
        std::cerr << "cannot write " << folder << "/simstand.conf\n";
        return 1;
    }

    std::vector<std::unique_ptr<sim::SerialPeer>> peers;
    for (const std::string& kind : serialKinds) {
        auto peer = std::make_unique<sim::SerialPeer>(sim::makeBoard(kind));
        peer->setHoldMs(60);
        if (!peer->start()) {
            std::cerr << "cannot make a pseudo-terminal\n";
            return 1;
        }
        std::cout << "serial " << kind << ' ' << peer->slavePath() << '\n';
        peers.push_back(std::move(peer));
    }
    std::cout.flush();

    // Without SA_RESTART, so a signal wakes the wait for the program.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    if (program)
        return runProgram(program);
    while (!g_stop)
        pause();
    return 0;
}

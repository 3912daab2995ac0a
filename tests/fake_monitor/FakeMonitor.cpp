// A stand-in for the run-time monitor: it speaks the link's framing and
// identity exchange and plays a script of expected requests and replies.
// It is written apart from the environment's own link code, with plain POSIX
// calls, so that a fault shared by both sides cannot hide. README.md in this
// folder describes the command line and the script.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Ceiling.h"

namespace {

// Plays one end of a framed TCP link from a script. The options choose whether the process
// connects out or listens for a call; either way a block of 30 bytes is exchanged first, and then
// the steps run in order on the one socket. A frame is a header of the same 30 bytes, holding code
// and length as decimal text, followed by that many bytes. While a step waits for a frame,
// requests for a served listing are answered on the side and ignored codes are dropped. A failure
// ends the process with an exit code that tells its kind.
constexpr int kHeaderSize = 30;
// Upper limit of a received length, 67108864 bytes, tested before the payload is allocated so that
// a garbled header cannot ask for a huge buffer.
constexpr int kMaxPayload = 64 * 1024 * 1024;
// The exit codes separate a script whose expectations were not met (3) from a link that could not
// be set up or broke its framing (4) and from wrong options or script text (2).
constexpr int kScriptFailed = 3;
constexpr int kLinkFailed = 4;
constexpr int kUsageError = 2;

struct Options {
    std::string serverHost;  // -server host:port: connect to the environment
    int serverPort = 0;
    // Stays -1 when no gate is asked for; main takes any value from 0 up as the wish to listen,
    // and 0 lets the system pick a free port.
    int gatePort = -1;     // -gate port: wait for the environment's call
    std::string portFile;  // -portfile: the gate's port is written here
    std::string gateId;    // -gateid: the text of the gate's first message
    std::string script;
    std::string log;
    // A negative number makes ConnectToEnvironment send no identity at all, so a test can see how
    // the other side treats a silent caller.
    int identity = 2;  // -identity: the number this monitor sends
    // -timeout: the longest wait for one frame
    int timeoutMs = CeilingMs(std::chrono::seconds(30));
    std::vector<std::string> words;  // the whole command line, for the log
};

// Null until main opens the file named by -log; without that option Log does nothing.
FILE* g_log = nullptr;

// Both strings are always passed on, so a format may name one or two of them; callers with a
// single value write "%s%s" and the second prints as nothing. The flush after each line matters
// because the exit and raise steps end the process without flushing stdio.
void Log(const char* format, const std::string& a, const std::string& b = std::string()) {
    if (!g_log)
        return;
    std::fprintf(g_log, format, a.c_str(), b.c_str());
    std::fflush(g_log);
}

[[noreturn]] void Fail(int exitCode, const std::string& message) {
    std::fprintf(stderr, "fake monitor: %s\n", message.c_str());
    Log("fail %s\n", message);
    std::exit(exitCode);
}

// Script text with its escapes: \n \r \t \\ \xHH.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        switch (next) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            // Both hex digits must be there: \x41 gives the letter A. With fewer than two
            // characters left the x yields nothing, and what follows is copied as plain text.
            if (i + 2 < text.size()) {
                out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            }
            break;
        // Any other escaped character stands for itself, which is also how a double backslash
        // becomes a single one.
        default: out += next; break;
        }
    }
    return out;
}

// The text as a log line shows it: escapes for control and 8-bit bytes.
std::string Escape(const std::string& text) {
    std::string out;
    // Read as unsigned, bytes from 128 up compare as 128 to 255; as a signed char they would be
    // negative, and the hex form would come out sign-extended.
    for (const unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 32 || c >= 127) {
            // Room for the backslash, the x, two digits and the terminating zero.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool SendAll(int socket, const char* data, size_t size) {
    while (size > 0) {
        // The kernel may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to
        // a closed peer into an error return; otherwise SIGPIPE would end the process without a
        // log line.
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// 1 done, 0 the peer closed, -1 failure or timeout.
int ReceiveAll(int socket, char* data, size_t size, int timeoutMs) {
    // The timeout holds for each poll and starts anew after every part received, so a slow sender
    // can take longer in total. A peer that closes in the middle also gives 0; callers that need
    // to tell a clean end from a cut one must know what they were reading.
    size_t got = 0;
    while (got < size) {
        pollfd entry{socket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        // A poll result of 0 means that the time ran out; it is reported like an error.
        if (ready <= 0)
            return -1;
        const ssize_t received = ::recv(socket, data + got, size - got, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received == 0)
            return 0;
        if (received < 0)
            return -1;
        got += static_cast<size_t>(received);
    }
    return 1;
}

// Builds an identity block: the number in decimal, padded with zero bytes to the header size.
// Number 1 becomes the digit 1 and 29 zeros. An int takes at most 11 characters, so the
// replacement never lengthens the block.
std::string Block(int number) {
    std::string block(kHeaderSize, '\0');
    const std::string text = std::to_string(number);
    block.replace(0, text.size(), text);
    return block;
}

struct Frame {
    int code = 0;
    // Counts the terminating zero of the text, so an empty text has length 1 and differs from no
    // text at all.
    int length = 0;  // 0: no text
    std::string text;
};

// A null text gives a bare header with length 0, an empty one a payload of a single zero byte.
// Code 4 with the text "ab" goes out as the header "4 3" and the bytes a, b, zero.
bool SendFrame(int socket, int code, const std::string* text) {
    const int length = text ? static_cast<int>(text->size()) + 1 : 0;
    std::string frame(kHeaderSize, '\0');
    // Two ints and a blank need at most 23 characters, so the header always fits its 30 bytes.
    const std::string header = std::to_string(code) + " " + std::to_string(length);
    frame.replace(0, header.size(), header);
    if (text) {
        frame += *text;
        frame += '\0';
    }
    Log("send %s %s\n", std::to_string(code), text ? Escape(*text) : std::string("<none>"));
    return SendAll(socket, frame.data(), frame.size());
}

// 1 a frame, 0 the link closed, -1 failure.
int ReceiveFrame(int socket, Frame& frame, int timeoutMs) {
    // The extra byte stays zero, so sscanf stops there even when all 30 received bytes are filled.
    char header[kHeaderSize + 1] = {};
    const int got = ReceiveAll(socket, header, kHeaderSize, timeoutMs);
    if (got <= 0)
        return got;
    // The range test has to come before the payload is sized: a negative length cast to size_t
    // would be enormous.
    if (std::sscanf(header, "%d %d", &frame.code, &frame.length) != 2 || frame.length < 0 || frame.length > kMaxPayload)
        Fail(kLinkFailed, std::string("bad header: ") + Escape(std::string(header, kHeaderSize)));
    std::string payload(static_cast<size_t>(frame.length), '\0');
    // Once the header is in, a closing peer means a broken frame and no longer a normal end, so 0
    // fails here just as a timeout does.
    if (frame.length > 0 && ReceiveAll(socket, payload.data(), payload.size(), timeoutMs) != 1)
        Fail(kLinkFailed, "payload cut short");
    // Keeps what stands before the first zero byte. If there is none, find returns npos and substr
    // keeps the whole payload.
    frame.text = payload.substr(0, payload.find('\0'));
    Log("recv %s %s\n", std::to_string(frame.code), frame.length == 0 ? std::string("<none>") : Escape(frame.text));
    return 1;
}

int OpenSocket() {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

// Connects to the environment that listens (every address of the host is
// tried) and passes the identity exchange.
int ConnectToEnvironment(const Options& options) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string port = std::to_string(options.serverPort);
    if (::getaddrinfo(options.serverHost.c_str(), port.c_str(), &hints, &list) != 0)
        Fail(kLinkFailed, "cannot resolve " + options.serverHost);
    int socket = -1;
    // Stops at the first address that accepts. A refused one is closed and reset to -1, which is
    // what keeps the loop going and what the test after it looks for.
    for (addrinfo* entry = list; entry && socket < 0; entry = entry->ai_next) {
        socket = ::socket(entry->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket >= 0 && ::connect(socket, entry->ai_addr, entry->ai_addrlen) != 0) {
            ::close(socket);
            socket = -1;
        }
    }
    ::freeaddrinfo(list);
    if (socket < 0)
        Fail(kLinkFailed, "cannot connect to " + options.serverHost + ":" + port);
    if (options.identity >= 0) {
        const std::string block = Block(options.identity);
        SendAll(socket, block.data(), block.size());
    }
    char reply[kHeaderSize + 1] = {};
    if (ReceiveAll(socket, reply, kHeaderSize, options.timeoutMs) != 1)
        Fail(kLinkFailed, "no identity reply");
    // atoi reads the digits up to the first zero byte; a block without a number counts as 0 and is
    // taken as a refusal.
    if (std::atoi(reply) != 1)
        Fail(kLinkFailed, "identity refused");
    Log("linked %s%s\n", options.serverHost + ":" + port);
    return socket;
}

// Waits on the loopback address for the environment's call, answers its
// identity, and sends the gate's identification.
int WaitForEnvironment(const Options& options) {
    const int listening = OpenSocket();
    // Lets a new run bind a fixed port while connections of an earlier run still linger in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(options.gatePort));
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listening, 5) != 0)
        Fail(kLinkFailed, "cannot listen");
    // Reads the address back after bind, because with port 0 the real number is known only now.
    socklen_t size = sizeof address;
    ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size);
    if (!options.portFile.empty()) {
        // Written under another name and then renamed, so a reader that waits for the file never
        // finds it half written. It appears only after listen has succeeded, when a call to the
        // port can already be taken.
        const std::string temporary = options.portFile + ".tmp";
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before the rename.
        std::ofstream(temporary) << ntohs(address.sin_port) << '\n';
        std::rename(temporary.c_str(), options.portFile.c_str());
    }
    pollfd entry{listening, POLLIN, 0};
    if (::poll(&entry, 1, options.timeoutMs) <= 0)
        Fail(kLinkFailed, "nobody called");
    // One caller is served; the listening socket is closed right after, so later calls find
    // nobody.
    const int socket = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listening);
    char block[kHeaderSize + 1] = {};
    if (socket < 0 || ReceiveAll(socket, block, kHeaderSize, options.timeoutMs) != 1)
        Fail(kLinkFailed, "no identity from the caller");
    // The caller's number is logged but not checked: whatever it is, the answer is 1.
    Log("caller %s%s\n", std::string(block));
    const std::string accepted = Block(1);
    SendAll(socket, accepted.data(), accepted.size());
    // The gate's text goes out even when -gateid was not given, then as an empty text and not as a
    // frame without one.
    SendFrame(socket, 4, &options.gateId);
    return socket;
}

// A listing the monitor serves by itself: whenever the environment asks for
// lines or marks of it (in whatever order its views need them), the answer
// goes back at once.
struct Listing {
    std::vector<std::string> lines;
    std::map<int, int> marks;  // original line: mark bits
};
// Filled by the listing and mark steps and read while a later step waits for a frame, so those
// steps must stand before the one during which the request arrives.
std::map<std::string, Listing> g_listings;

// The requests for a listing's lines and marks and their replies.
struct ListingRequest {
    int request;
    int reply;
    // Tells whether the lines follow the marks in the reply or the marks go alone.
    bool withTexts;
};
const ListingRequest kListingRequests[] = {
    {2005, 2006, true}, {2014, 2015, true}, {2018, 2019, true}, {2022, 2023, false}, {2032, 2033, false},
};

// Answers a request for a served listing; false when the frame is none.
bool AnswerListing(int socket, const Frame& frame) {
    const ListingRequest* kind = nullptr;
    for (const ListingRequest& request : kListingRequests) {
        if (request.request == frame.code)
            kind = &request;
    }
    // A request reads "name" first count, with the name in double quotes. Anything else is left to
    // the script.
    if (!kind || frame.text.size() < 2 || frame.text[0] != '"')
        return false;
    const size_t close = frame.text.find('"', 1);
    if (close == std::string::npos)
        return false;
    const std::string name = frame.text.substr(1, close - 1);
    const auto found = g_listings.find(name);
    int first = 0;
    int count = 0;
    // A name that is not served, or missing numbers, returns false, so the script sees the frame
    // as an ordinary one and can expect it.
    if (found == g_listings.end() || std::sscanf(frame.text.c_str() + close + 1, "%d %d", &first, &count) != 2)
        return false;
    const Listing& listing = found->second;
    std::string reply = "\"" + name + "\" " + std::to_string(first) + " " + std::to_string(count);
    std::string texts;
    for (int i = 0; i < count; ++i) {
        const auto mark = listing.marks.find(first + i);
        reply += " " + std::to_string(mark == listing.marks.end() ? 0 : mark->second);
        if (kind->withTexts) {
            const int line = first + i;
            // Line numbers outside the file give an empty text but keep their separator, so the
            // reply still holds as many lines as were asked for.
            texts += (i ? "\r\n" : "") + (line >= 0 && line < static_cast<int>(listing.lines.size())
                                              ? listing.lines[static_cast<size_t>(line)]
                                              : std::string());
        }
    }
    if (kind->withTexts)
        reply += " " + texts;
    SendFrame(socket, kind->reply, &reply);
    return true;
}

// Takes NAME PATH split at blanks, so neither may contain one. A further file under the same name
// is added after the lines already there.
void AddListing(const std::string& words) {
    std::istringstream in(words);
    std::string name;
    std::string path;
    in >> name >> path;
    std::ifstream file(path);
    if (!file)
        Fail(kUsageError, "cannot read the listing " + path);
    Listing& listing = g_listings[name];
    for (std::string line; std::getline(file, line);) {
        // A carriage return left in the line would double the one that the reply puts between
        // lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        listing.lines.push_back(line);
    }
}

void AddMark(const std::string& words) {
    std::istringstream in(words);
    std::string name;
    int line = 0;
    int bits = 0;
    if (!(in >> name >> line >> bits))
        Fail(kUsageError, "mark wants NAME LINE BITS");
    // The index operators create what is missing, so marks may come before their listing, and a
    // later mark on the same line replaces the earlier one.
    g_listings[name].marks[line] = bits;
}

struct Step {
    int line = 0;
    std::string verb;
    int code = 0;
    bool hasText = false;
    std::string text;  // as written, escapes resolved later
};

// Reads the whole script before any link exists: a missing number ends the run before the
// environment is contacted. An unknown verb is noticed only when RunScript reaches it. An empty
// path gives no steps.
std::vector<Step> ReadScript(const std::string& path) {
    std::vector<Step> steps;
    if (path.empty())
        return steps;
    std::ifstream file(path);
    if (!file)
        Fail(kUsageError, "cannot read the script " + path);
    std::string line;
    // Blank and comment lines are counted too, so the number in a message is the line in the
    // script file.
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        Step step;
        step.line = number;
        std::istringstream words(line.substr(start));
        words >> step.verb;
        if (step.verb == "expect" || step.verb == "send" || step.verb == "wait" || step.verb == "ignore" ||
            step.verb == "exit" || step.verb == "raise" || step.verb == "sendcut") {
            if (!(words >> step.code))
                Fail(kUsageError, "script line " + std::to_string(number) + ": a number is missing");
        }
        std::string rest;
        std::getline(words, rest);
        // Only the one separating blank is dropped; further blanks belong to the text, which may
        // therefore begin with spaces.
        if (!rest.empty() && rest.front() == ' ')
            rest.erase(0, 1);
        // Without a text, expect accepts whatever text comes and send sends a frame that has none.
        step.hasText = !rest.empty();
        step.text = rest;
        steps.push_back(step);
    }
    return steps;
}

std::string Where(const Step& step) { return "script line " + std::to_string(step.line); }

void RunScript(int socket, const std::vector<Step>& steps, const Options& options) {
    std::set<int> ignored;
    // Gives the next frame meant for the script and passes 0 or -1 through. Listings are tried
    // before the ignored codes, so ignoring a request's code does not stop a served listing from
    // being answered. Each skipped frame starts the timeout anew.
    auto next = [&](Frame& frame) {
        for (;;) {
            const int got = ReceiveFrame(socket, frame, options.timeoutMs);
            if (got <= 0)
                return got;
            if (AnswerListing(socket, frame))
                continue;
            if (!ignored.count(frame.code))
                return got;
        }
    };
    for (const Step& step : steps) {
        if (step.verb == "expect") {
            Frame frame;
            const int got = next(frame);
            if (got <= 0)
                Fail(kScriptFailed, Where(step) + ": expected " + std::to_string(step.code) + ", the link " +
                                        (got == 0 ? "closed" : "timed out"));
            std::string problem;
            if (frame.code != step.code)
                problem = "code " + std::to_string(frame.code);
            else if (step.text == "<none>" && frame.length != 0)
                problem = "a text";
            else if (step.text == "<empty>" && (frame.length == 0 || !frame.text.empty()))
                problem = "not an empty text";
            else if (step.hasText && step.text != "<none>" && step.text != "<empty>" &&
                     frame.text != Unescape(step.text))
                problem = "text \"" + Escape(frame.text) + "\"";
            if (!problem.empty())
                Fail(kScriptFailed,
                     Where(step) + ": expected " + std::to_string(step.code) + " " + step.text + ", got " + problem);
        } else if (step.verb == "send") {
            if (!step.hasText || step.text == "<none>") {
                SendFrame(socket, step.code, nullptr);
            } else {
                const std::string text = step.text == "<empty>" ? std::string() : Unescape(step.text);
                SendFrame(socket, step.code, &text);
            }
        } else if (step.verb == "sendcut") {
            // A frame whose header promises more than comes: the text, then the end.
            std::istringstream words(step.text);
            // The promised length comes from the script and is not computed: "sendcut 7 100 abc"
            // sends the header "7 100" and only three bytes before the socket closes.
            int length = 0;
            words >> length;
            std::string text;
            std::getline(words, text);
            if (!text.empty() && text.front() == ' ')
                text.erase(0, 1);
            text = Unescape(text);
            std::string frame(kHeaderSize, '\0');
            const std::string header = std::to_string(step.code) + " " + std::to_string(length);
            frame.replace(0, header.size(), header);
            frame += text;
            Log("sendcut %s %s\n", std::to_string(step.code), Escape(text));
            SendAll(socket, frame.data(), frame.size());
            ::close(socket);
            std::exit(0);
        } else if (step.verb == "sendraw") {
            // Bytes as they are, for a header that is no header.
            const std::string bytes = Unescape(step.text);
            Log("sendraw %s%s\n", Escape(bytes));
            SendAll(socket, bytes.data(), bytes.size());
        } else if (step.verb == "listing") {
            AddListing(step.text);
        } else if (step.verb == "mark") {
            AddMark(step.text);
        } else if (step.verb == "wait") {
            // Nothing is read during the sleep; frames that arrive meanwhile wait in the socket
            // for the next step that receives.
            std::this_thread::sleep_for(std::chrono::milliseconds(step.code));
        } else if (step.verb == "ignore") {
            ignored.insert(step.code);
        } else if (step.verb == "print") {
            std::printf("%s\n", Unescape(step.text).c_str());
            std::fflush(stdout);
        } else if (step.verb == "close") {
            Log("close%s%s\n", std::string());
            ::close(socket);
            std::exit(0);
        } else if (step.verb == "exit") {
            Log("exit %s%s\n", std::to_string(step.code));
            // Ends at once, without exit handlers or stdio flushing, as a monitor that dies would;
            // the system closes the socket.
            std::_Exit(step.code);
        } else if (step.verb == "raise") {
            Log("raise %s%s\n", std::to_string(step.code));
            // The default action is restored first, so a signal ignored by inheritance still takes
            // effect on this process.
            std::signal(step.code, SIG_DFL);
            std::raise(step.code);
        } else if (step.verb == "expectclose") {
            Frame frame;
            const int got = next(frame);
            // Only a clean close passes; a frame that is neither ignored nor a listing request
            // fails the step, and so does a timeout.
            if (got != 0)
                Fail(kScriptFailed, Where(step) + ": expected the link to close");
        } else {
            Fail(kUsageError, Where(step) + ": unknown word " + step.verb);
        }
    }
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 0; i < argc; ++i)
        options.words.push_back(argv[i]);
    // The analysis mode passes the monitor no options of the user's: a test
    // gives the fake its own through the environment.
    std::vector<std::string> extra;
    if (const char* fromEnvironment = std::getenv("VELIX_FAKE_MONITOR_OPTIONS")) {
        std::istringstream words(fromEnvironment);
        for (std::string word; words >> word;)
            extra.push_back(word);
    }
    // The extra words go after the real ones, so on a repeated option the environment's value
    // wins. The pointers refer into extra, which is complete by now; growing it later could leave
    // them dangling.
    std::vector<char*> all(argv, argv + argc);
    for (std::string& word : extra) {
        all.push_back(word.data());
        options.words.push_back(word);
    }
    argc = static_cast<int>(all.size());
    argv = all.data();
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // An option in last place has no value and is passed over without a message, as unknown
        // words are.
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : std::string();
        if (word == "-server" && hasValue) {
            // Searching from the right leaves colons in the host alone: ::1:5000 gives the host
            // ::1 and port 5000.
            const size_t colon = value.rfind(':');
            if (colon == std::string::npos)
                Fail(kUsageError, "-server wants host:port");
            options.serverHost = value.substr(0, colon);
            options.serverPort = std::atoi(value.c_str() + colon + 1);
            ++i;
        } else if (word == "-gate" && hasValue) {
            options.gatePort = std::atoi(value.c_str());
            ++i;
        } else if (word == "-portfile" && hasValue) {
            options.portFile = value, ++i;
        } else if (word == "-gateid" && hasValue) {
            options.gateId = value, ++i;
        } else if (word == "-script" && hasValue) {
            options.script = value, ++i;
        } else if (word == "-log" && hasValue) {
            options.log = value, ++i;
        } else if (word == "-identity" && hasValue) {
            options.identity = std::atoi(value.c_str()), ++i;
        } else if (word == "-timeout" && hasValue) {
            options.timeoutMs = std::atoi(value.c_str()), ++i;
        } else if ((word == "-exec" || word == "-tracer" || word == "-wd") && hasValue) {
            // The value is skipped so that it is not itself read as an option.
            ++i;  // the program to run and its folder: recorded in the log
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    if (!options.log.empty()) {
        // Appending lets several runs share one log, each opened by its argv line. It is opened
        // before the script is read, so failures there are logged as well.
        g_log = std::fopen(options.log.c_str(), "a");
        std::string line;
        for (size_t i = 0; i < options.words.size(); ++i)
            line += (i ? " " : "") + Escape(options.words[i]);
        Log("argv %s%s\n", line);
    }
    const std::vector<Step> steps = ReadScript(options.script);
    if (options.serverHost.empty() && options.gatePort < 0)
        Fail(kUsageError, "usage: RUNHOST -server host:port | -gate port [-script file] [-log file]");
    // If both ways are given, the gate wins.
    const int socket = options.gatePort >= 0 ? WaitForEnvironment(options) : ConnectToEnvironment(options);
    RunScript(socket, steps, options);
    // After the script: whatever else comes is logged until the link closes.
    Frame frame;
    // A timeout ends the loop as a close does. Listings are no longer answered here; requests are
    // only logged.
    while (ReceiveFrame(socket, frame, options.timeoutMs) > 0) {
    }
    Log("end%s%s\n", std::string());
    ::close(socket);
    return 0;
}

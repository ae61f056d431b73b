#include "engine/core/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace dt {
namespace {

constexpr size_t kMaxName = 255;    // NAME_MAX of Linux file systems
constexpr size_t kMaxPath = 4095;   // PATH_MAX less its terminator

// Line and column (both from 1) of byte `offset`.
std::string Position(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return fmt::format("line {}, column {}", line, column);
}

// Walks the text's tokens without building anything: strings are skipped whole, so brackets
// and digits inside them do not count.
class Scanner {
public:
    explicit Scanner(std::string_view text) : t_(text) {}

    // Where the nesting first goes deeper than `limit`, or npos.
    size_t TooDeep(int limit) {
        int depth = 0;
        for (i_ = 0; i_ < t_.size(); ++i_) {
            const char c = t_[i_];
            if (c == '"') SkipString();
            else if (c == '[' || c == '{') {
                if (++depth > limit) return i_;
            } else if (c == ']' || c == '}') --depth;
        }
        return std::string_view::npos;
    }

    // Where the first number that does not fit a double starts, or npos.
    size_t Overflow() {
        for (i_ = 0; i_ < t_.size(); ++i_) {
            const char c = t_[i_];
            if (c == '"') {
                SkipString();
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                const size_t start = i_;
                while (i_ < t_.size() && std::strchr("+-.eE0123456789", t_[i_])) ++i_;
                const std::string number(t_.substr(start, i_ - start));
                errno = 0;
                const double v = std::strtod(number.c_str(), nullptr);
                if (errno == ERANGE && std::isinf(v)) return start;
                --i_;
            }
        }
        return std::string_view::npos;
    }

    // Offset of the value at the pointer's tokens, or npos.
    size_t Find(const std::vector<std::string>& tokens) {
        i_ = 0;
        SkipSpace();
        for (const std::string& token : tokens) {
            if (i_ >= t_.size()) return std::string_view::npos;
            if (t_[i_] == '{') {
                ++i_;
                bool found = false;
                while (!found) {
                    SkipSpace();
                    if (i_ >= t_.size() || t_[i_] != '"') return std::string_view::npos;
                    const std::string key = ReadString();
                    SkipSpace();
                    if (i_ >= t_.size() || t_[i_] != ':') return std::string_view::npos;
                    ++i_;
                    SkipSpace();
                    if (key == token) {
                        found = true;
                    } else {
                        SkipValue();
                        SkipSpace();
                        if (i_ >= t_.size() || t_[i_] != ',') return std::string_view::npos;
                        ++i_;
                    }
                }
            } else if (t_[i_] == '[') {
                char* end = nullptr;
                const unsigned long index = std::strtoul(token.c_str(), &end, 10);
                if (token.empty() || *end) return std::string_view::npos;
                ++i_;
                for (unsigned long k = 0; k < index; ++k) {
                    SkipSpace();
                    SkipValue();
                    SkipSpace();
                    if (i_ >= t_.size() || t_[i_] != ',') return std::string_view::npos;
                    ++i_;
                }
                SkipSpace();
                if (i_ >= t_.size() || t_[i_] == ']') return std::string_view::npos;
            } else {
                return std::string_view::npos;
            }
        }
        return i_ < t_.size() ? i_ : std::string_view::npos;
    }

private:
    void SkipSpace() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
    }
    // From the opening quote to the closing one (i_ ends on it).
    void SkipString() {
        for (++i_; i_ < t_.size() && t_[i_] != '"'; ++i_)
            if (t_[i_] == '\\') ++i_;
    }
    // A key as written; escapes other than \" and \\ are kept as they are (keys we look for
    // are plain).
    std::string ReadString() {
        std::string out;
        for (++i_; i_ < t_.size() && t_[i_] != '"'; ++i_) {
            if (t_[i_] == '\\' && i_ + 1 < t_.size()) ++i_;
            out += t_[i_];
        }
        ++i_;
        return out;
    }
    // One value; i_ ends just after it. Nesting is already bounded when this runs.
    void SkipValue() {
        if (i_ >= t_.size()) return;
        if (t_[i_] == '"') {
            SkipString();
            ++i_;
            return;
        }
        if (t_[i_] == '{' || t_[i_] == '[') {
            int depth = 0;
            for (; i_ < t_.size(); ++i_) {
                if (t_[i_] == '"') SkipString();
                else if (t_[i_] == '{' || t_[i_] == '[') ++depth;
                else if ((t_[i_] == '}' || t_[i_] == ']') && --depth == 0) {
                    ++i_;
                    return;
                }
            }
            return;
        }
        while (i_ < t_.size() && !std::strchr(",]} \t\r\n", t_[i_])) ++i_;
    }

    std::string_view t_;
    size_t i_ = 0;
};

// Builds the tree as the parser reads it, and stops the parse (false) where arrays and objects
// nest deeper than the limit.
class DepthBoundedBuilder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    DepthBoundedBuilder(nlohmann::json& tree, int limit) : json_sax_dom_parser(tree), limit_(limit) {}
    bool start_object(std::size_t n) { return ++depth_ <= limit_ && json_sax_dom_parser::start_object(n); }
    bool start_array(std::size_t n) { return ++depth_ <= limit_ && json_sax_dom_parser::start_array(n); }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

private:
    int limit_;
    int depth_ = 0;
};

std::string Strip(std::string what) {
    // nlohmann messages start with "[json.exception.parse_error.101] ".
    if (!what.empty() && what[0] == '[')
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
    return what;
}

} // namespace

std::string EscapePointer(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

bool JsonFile::NameFits(std::string_view path) {
    if (path.size() > kMaxPath) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash - start > kMaxName) return false;
        start = slash + 1;
    }
    return true;
}

bool JsonFile::IsRegularFile(const std::string& path) {
    struct stat st {};
    return NameFits(path) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> JsonFile::ReadText(const std::string& path, std::string& error) {
    if (!NameFits(path)) {
        error = "the name is longer than the file system allows";
        return std::nullopt;
    }
    // Opened without blocking (a FIFO would wait for a writer) and checked on the open file, so
    // that what is checked is what is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot open the file: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return std::nullopt;
    }
    const auto tooLarge = [&] {
        error = fmt::format("the file is larger than {} MB", kMaxFileBytes >> 20);
        return std::nullopt;
    };
    if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) return tooLarge();
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot read the file: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kMaxFileBytes) return tooLarge(); // it grew while being read
    }
    return text;
}

std::optional<nlohmann::json> JsonFile::Parse(std::string_view text, std::string& error) {
    // One pass: the tree is built as the parser goes and the build stops where the nesting
    // passes the limit. Only a text that fails is scanned again, to say where.
    nlohmann::json result;
    DepthBoundedBuilder builder(result, kMaxDepth);
    std::string failure;
    bool overflow = false;
    try {
        if (nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return result;
    } catch (const nlohmann::json::parse_error& e) {
        failure = Strip(e.what()); // "parse error at line 2, column 5: ..."
    } catch (const nlohmann::json::out_of_range& e) {
        failure = Strip(e.what());
        overflow = true;
    } catch (const std::exception& e) {
        failure = Strip(e.what());
    }
    // Too deep wins over any other fault, wherever in the text each lies.
    Scanner scan(text);
    if (const size_t at = scan.TooDeep(kMaxDepth); at != std::string_view::npos || failure.empty()) {
        error = fmt::format("{}nested deeper than {} levels",
                            at != std::string_view::npos ? Position(text, at) + ": " : std::string(), kMaxDepth);
        return std::nullopt;
    }
    if (overflow) {
        // A number beyond the double range ("1e400"); the parser does not say where.
        const size_t at = scan.Overflow();
        error = (at != std::string_view::npos ? Position(text, at) + ": " : std::string()) + failure;
    } else {
        error = failure;
    }
    return std::nullopt;
}

std::optional<nlohmann::json> JsonFile::Read(const std::string& path, std::string& error) {
    auto text = ReadText(path, error);
    if (!text) return std::nullopt;
    return Parse(*text, error);
}

std::string JsonFile::Where(std::string_view text, const std::string& pointer) {
    std::vector<std::string> tokens;
    if (!pointer.empty()) {
        size_t start = 1;
        while (start <= pointer.size()) {
            size_t slash = pointer.find('/', start);
            if (slash == std::string::npos) slash = pointer.size();
            std::string token = pointer.substr(start, slash - start);
            for (size_t p; (p = token.find("~1")) != std::string::npos;) token.replace(p, 2, "/");
            for (size_t p; (p = token.find("~0")) != std::string::npos;) token.replace(p, 2, "~");
            tokens.push_back(std::move(token));
            start = slash + 1;
        }
    }
    if (Scanner(text).TooDeep(kMaxDepth) != std::string_view::npos) return "";
    const size_t at = Scanner(text).Find(tokens);
    return at == std::string_view::npos ? "" : Position(text, at);
}

} // namespace dt

// manpage: the manual page vantor(6) from the program's own --help text and a roff template, so
// the options and exit statuses in the manual are always those the program prints.
// Usage: vantor_manpage HELP.txt TEMPLATE.in OUT.6 VERSION DATE
// The template's @SYNOPSIS@, @OPTIONS@, @EXIT_STATUS@, @VERSION@ and @DATE@ are replaced.
// The help text: a "usage: " line (continued by indented lines), then sections headed "Name:",
// each entry "  TERM   text" with the text starting at one column and continued below it.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string term, text;
};

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Text for roff: backslashes and hyphens escaped, and no line may start with a control character.
std::string Roff(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// "--dt SECONDS" or "-f, -w": the options bold, their values italic.
std::string Term(const std::string& term) {
    std::string out;
    std::istringstream words(term);
    std::string word;
    bool first = true;
    while (words >> word) {
        if (!first) out += ' ';
        first = false;
        std::string comma;
        if (word.back() == ',') {
            comma = ",";
            word.pop_back();
        }
        const bool isOption = word[0] == '-' || (word[0] >= '0' && word[0] <= '9');
        out += (isOption ? "\\fB" : "\\fI") + Roff(word) + "\\fR" + comma;
    }
    return out;
}

std::string Replace(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

bool Fail(const std::string& why) {
    std::fprintf(stderr, "vantor_manpage: %s\n", why.c_str());
    return false;
}

bool Run(char** argv) {
    std::ifstream helpFile(argv[1]);
    std::ifstream templateFile(argv[2]);
    if (!helpFile) return Fail(std::string("cannot read ") + argv[1]);
    if (!templateFile) return Fail(std::string("cannot read ") + argv[2]);

    std::vector<std::string> lines;
    for (std::string line; std::getline(helpFile, line);)
        lines.push_back(line);
    if (lines.empty() || lines[0].rfind("usage: vantor", 0) != 0) return Fail("the help text has no usage line");

    // The synopsis: the usage line and its indented continuations, without the program name.
    std::string usage = lines[0].substr(std::string("usage: vantor").size());
    size_t i = 1;
    for (; i < lines.size() && !lines[i].empty() && lines[i][0] == ' '; ++i)
        usage += " " + Trim(lines[i]);
    std::string synopsis = ".B vantor\n";
    std::istringstream words(usage);
    for (std::string word; words >> word;)
        synopsis += Roff(word) + "\n";

    // Sections: a header ending in ':', then entries until a blank line.
    std::vector<std::pair<std::string, std::vector<Entry>>> sections;
    size_t textColumn = 0;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && line[0] != ' ' && line.back() == ':') {
            sections.push_back({line.substr(0, line.size() - 1), {}});
            continue;
        }
        if (sections.empty() || line.rfind("  ", 0) != 0) {
            if (line.empty() || line[0] != ' ') textColumn = 0;
            continue;
        }
        std::vector<Entry>& entries = sections.back().second;
        const size_t gap = line.find("  ", 2);
        const size_t text = gap == std::string::npos ? std::string::npos : line.find_first_not_of(' ', gap);
        if (line[2] != ' ' && text != std::string::npos) {
            entries.push_back({line.substr(2, gap - 2), Trim(line.substr(text))});
            textColumn = text;
        } else if (!entries.empty() && textColumn > 0 && line.find_first_not_of(' ') == textColumn) {
            entries.back().text += " " + Trim(line);
        } else {
            return Fail("cannot read the help line \"" + line + "\"");
        }
    }
    auto list = [&](const std::string& name) {
        for (const auto& [title, entries] : sections) {
            if (title != name) continue;
            std::string out;
            for (const Entry& e : entries)
                out += ".TP\n" + Term(e.term) + "\n" + Roff(e.text) + "\n";
            return out;
        }
        return std::string();
    };
    const std::string options = list("Options"), status = list("Exit status");
    if (options.empty() || status.empty()) return Fail("the help text lacks the Options or Exit status section");

    std::stringstream page;
    page << templateFile.rdbuf();
    std::string text = page.str();
    text = Replace(text, "@SYNOPSIS@\n", synopsis);
    text = Replace(text, "@OPTIONS@\n", options);
    text = Replace(text, "@EXIT_STATUS@\n", status);
    text = Replace(text, "@VERSION@", argv[4]);
    text = Replace(text, "@DATE@", argv[5]);
    std::ofstream out(argv[3], std::ios::binary);
    out << text;
    out.close();
    if (!out) return Fail(std::string("cannot write ") + argv[3]);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: vantor_manpage HELP.txt TEMPLATE.in OUT.6 VERSION DATE\n");
        return 2;
    }
    return Run(argv) ? 0 : 1;
}

// The tools' command-line conventions over CLI11.
#include "app/cli/CommandLine.h"

#include <cctype>
#include <iostream>
#include <regex>

#ifndef SALON_VERSION
#error "app_cli is built with SALON_VERSION, the project version"
#endif

namespace salon::cli {

const char* ProjectVersion() { return SALON_VERSION; }

// m_App's initialiser reads m_Tool, so m_Tool must be declared before m_App in the class: members
// are initialised in declaration order.
CommandLine::CommandLine(std::string tool, const std::string& description)
    : m_Tool(std::move(tool)), m_App(description, m_Tool) {
    // Set before any subcommand is added: subcommands take the help flag from their parent.
    m_App.set_help_flag("-h,--help", "Print this help and exit");
    m_App.set_version_flag("--version", m_Tool + " " + ProjectVersion(), "Print the version and exit");
}

// Only prints and returns the code; ending the process is left to the caller. Messages go to
// stderr so that they do not mix with a tool's output on stdout.
int CommandLine::UsageError(std::string_view message) const {
    std::cerr << m_Tool << ": " << message << "\n";
    return kExitUsage;
}

int CommandLine::Failure(std::string_view message) const {
    std::cerr << m_Tool << ": " << message << "\n";
    return kExitFailure;
}

namespace {

// Every option of the app and its commands named `name` ("--frames"), or nullptr.
const CLI::Option* FindOption(const CLI::App& app, const std::string& name) {
    // The app's own option wins over one of the same name in a command, then commands are searched
    // depth first. The filter that accepts everything matters: get_subcommands() without one
    // returns just the commands given on the command line.
    if (const CLI::Option* option = app.get_option_no_throw(name)) return option;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        if (const CLI::Option* option = FindOption(*sub, name)) return option;
    return nullptr;
}

std::vector<std::string> CommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(sub->get_name());
    return names;
}

// Three names give "a, b or c", two give "a or b", one stands alone, and an empty list gives an
// empty text.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

}  // namespace

// Looks at the raw arguments before CLI11 does, because CLI11 takes a single dash as the start of
// a short option and would read "-frames" as -f with more text attached. Returns an empty text
// when there is nothing to report.
std::string CommandLine::SingleDashError(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Arguments after "--" are positional, whatever they start with.
        if (arg == "--") break;
        const std::string name = arg.substr(0, arg.find('='));
        if (arg.rfind("--", 0) == 0) {
            // "--text -abc": the value of an option is not an option.
            const CLI::Option* option = FindOption(m_App, name);
            // A type size of 0 means a flag, which takes no value. In "--frames=10" the name is
            // shorter than the argument, so the value is already included and the next argument
            // must still be checked. One following argument is skipped, no more.
            if (option && option->get_type_size() != 0 && name.size() == arg.size()) ++i;
            continue;
        }
        // The length test lets "-h" and a lone "-" through, and the letter test lets negative
        // numbers such as "-12" through.
        if (arg.size() > 2 && arg[0] == '-' && std::isalpha(static_cast<unsigned char>(arg[1]))) {
            // `name` still has its own dash, so "-frames=10" becomes "--frames" here.
            const std::string twoDashes = "-" + name;
            if (FindOption(m_App, twoDashes)) return arg + ": long options start with two dashes (" + twoDashes + ")";
            return "unknown option " + arg;
        }
    }
    return {};
}

// Rewrites CLI11's message by matching its English wording, so both patterns depend on the
// library's texts; a message that matches neither goes on to the general handling at the end.
// `match` points into `message`, which must therefore stay unchanged until the matches are used.
std::string CommandLine::Describe(const CLI::ParseError& error) {
    std::string message = error.what();
    std::smatch match;
    static const std::regex missingValue(R"(^(\S+): \d+ required .* missing$)");
    static const std::regex unexpected(R"(^The following arguments? (?:was|were) not expected: (.*)$)");
    // "--frames: 1 required INT missing" becomes "--frames needs a value".
    if (std::regex_match(message, match, missingValue)) return match[1].str() + " needs a value";
    if (std::regex_match(message, match, unexpected)) {
        // May hold several arguments; the first character of the first one decides the wording for
        // them all.
        const std::string what = match[1].str();
        return (what.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + what;
    }
    // The command being parsed: the deepest one given.
    const CLI::App* at = &m_App;
    // Without a filter get_subcommands() returns the commands actually given, so the loop goes
    // down until a command has none below it.
    for (auto given = at->get_subcommands(); !given.empty(); given = at->get_subcommands()) at = given.front();
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        // "tool --bogus" or "tool fly": what was given wrong comes before what is missing.
        for (const std::string& left : at->remaining())
            return (left.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + left;
        if (message == "A subcommand is required") return "a command is required: " + Joined(CommandNames(*at));
    }
    // Keeps the error on one line, and the lower-case start fits after the "tool: " prefix. The
    // unsigned char cast is needed because tolower is undefined for negative values.
    for (char& c : message)
        if (c == '\n') c = ' ';
    if (!message.empty()) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

// An empty result means the tool should carry on; a number is the exit code to end with, 0 after
// help or version.
std::optional<int> CommandLine::Parse(int argc, char** argv) {
    if (std::string error = SingleDashError(argc, argv); !error.empty()) return UsageError(error);
    try {
        // The help and version exceptions derive from CLI::ParseError, so their handlers must stay
        // ahead of the general one, or --help would be reported as a usage error.
        m_App.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << m_App.help("", m_HelpAll ? CLI::AppFormatMode::All : CLI::AppFormatMode::Normal);
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << m_App.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& error) {
        return UsageError(Describe(error));
    }
    return std::nullopt;
}

CLI::Option* CommandLine::AddHostPort(CLI::App& app, const std::string& name, HostPort& out, const HostPortRule& rule,
                                      const std::string& description) {
    // The callback runs during Parse, after this function has returned: `name` and `rule` are
    // therefore copied, while `out` is held by reference and must outlive the parsing.
    return app
        .add_option_function<std::string>(
            name,
            [name, &out, rule](const std::string& text) {
                std::string error;
                auto address = ParseHostPort(name, text, rule, error);
                // Thrown inside m_App.parse, so Parse catches it and turns it into a usage error.
                // `out` keeps its earlier value.
                if (!address) throw CLI::ValidationError(error);
                out = *address;
            },
            description)
        ->type_name(rule.defaultPort ? "HOST[:PORT]" : "HOST:PORT");
}

CLI::Option* CommandLine::AddHostPortList(CLI::App& app, const std::string& name, std::vector<HostPort>& out,
                                          const HostPortRule& rule, const std::string& description) {
    return app
        .add_option_function<std::vector<std::string>>(
            name,
            [name, &out, rule](const std::vector<std::string>& texts) {
                // CLI11 has already split the text at the commas, so "a:1,b:2" arrives as two
                // entries. They are appended to what `out` already holds, and entries ahead of a
                // bad one remain in it when the error is thrown.
                for (const std::string& text : texts) {
                    std::string error;
                    auto address = ParseHostPort(name, text, rule, error);
                    if (!address) throw CLI::ValidationError(error);
                    out.push_back(*address);
                }
            },
            description)
        ->delimiter(',')
        ->type_name(rule.defaultPort ? "HOST[:PORT],..." : "HOST:PORT,...");
}

}  // namespace salon::cli

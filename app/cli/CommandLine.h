// CommandLine: the one convention every tool's command line follows, over CLI11.
//   - "--opt value" and "--opt=value"; --help (or -h) prints the usage, --version "TOOL VERSION", both exit 0;
//   - a long option written with one dash ("-headless") is an error, never a cluster of short ones;
//   - a usage error prints one line "TOOL: what was wrong" on standard error and exits 2; a failure
//     exits 1 (Failure);
//   - numbers pass the shared checks of NumberArg (finite, whole where counted, in range), addresses
//     those of HostPort.
// Include it only in the tools' option files: it brings in CLI11.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/cli/HostPort.h"
#include "app/cli/NumberArg.h"

namespace salon::cli {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The project's version, as --version prints it.
const char* ProjectVersion();

class CommandLine {
public:
    // `tool` is the program's name as errors start with it; `description` heads --help.
    CommandLine(std::string tool, const std::string& description);

    CLI::App& App() { return m_App; }
    const std::string& Tool() const { return m_Tool; }
    // --help shows the options of every command at once (for tools with few commands).
    void ShowAllOnHelp() { m_HelpAll = true; }

    // Parses argv. The status to exit with now (0 after --help or --version, 2 after a usage error,
    // reported), or none to go on.
    std::optional<int> Parse(int argc, char** argv);

    // Prints "TOOL: message" on standard error and returns 2 (usage) or 1 (failure).
    int UsageError(std::string_view message) const;
    int Failure(std::string_view message) const;

    // Options checked by the shared rules; `out` keeps its default unless the option is given.
    template <class Int>
    static CLI::Option* AddInteger(CLI::App& app, const std::string& name, Int& out, int64_t min, int64_t max,
                                   const std::string& description) {
        return app
            .add_option_function<std::string>(
                name,
                [name, &out, min, max](const std::string& text) {
                    std::string error;
                    if (!ParseIntegerOption(name, text, min, max, out, error)) throw CLI::ValidationError(error);
                },
                description)
            ->type_name("N");
    }
    template <class Real>
    static CLI::Option* AddReal(CLI::App& app, const std::string& name, Real& out, double min, double max,
                                const std::string& description) {
        return app
            .add_option_function<std::string>(
                name,
                [name, &out, min, max](const std::string& text) {
                    std::string error;
                    double value = 0;
                    if (!ParseRealOption(name, text, min, max, value, error)) throw CLI::ValidationError(error);
                    out = static_cast<Real>(value);
                },
                description)
            ->type_name("S");
    }
    static CLI::Option* AddHostPort(CLI::App& app, const std::string& name, HostPort& out, const HostPortRule& rule,
                                    const std::string& description);
    // Repeatable, and each value may hold several addresses joined by ",".
    static CLI::Option* AddHostPortList(CLI::App& app, const std::string& name, std::vector<HostPort>& out,
                                        const HostPortRule& rule, const std::string& description);

private:
    // A long option given with one dash, as one line, or empty.
    std::string SingleDashError(int argc, char** argv);
    // CLI11's message of a parse error as one line in the tools' words.
    std::string Describe(const CLI::ParseError& error);

    std::string m_Tool;
    CLI::App m_App;
    bool m_HelpAll = false;
};

}  // namespace salon::cli

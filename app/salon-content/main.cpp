// salon-content: the content tool. `pixels [--check]` keeps the levels' pixel lists in step with
// their masks; `generate` rewrites the procedural first content. Finds the content next to the
// executable, like salon, or takes --content DIR.
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "app/salon-content/ContentGenerator.h"
#include "app/salon-content/PixelSync.h"
#include "platform/resources/Resources.h"

int main(int argc, char** argv) {
    CLI::App app{"salon-content: the content tool"};
    app.require_subcommand(1);
    std::string contentDir;
    bool check = false;
    CLI::App* pixels = app.add_subcommand("pixels", "Recompute every paint step's Pixel list from its mask texture");
    pixels->add_flag("--check", check, "Change nothing; exit 1 naming each level and step whose list differs");
    pixels->add_option("--content", contentDir, "Content folder (default: next to the executable)");
    CLI::App* generate = app.add_subcommand("generate", "Rewrite the procedural textures, configuration, shots and levels");
    generate->add_option("--content", contentDir, "Content folder (default: next to the executable)");
    CLI11_PARSE(app, argc, argv);

    const std::string root = platform::Resources::FindContentRoot(contentDir);
    if (root.empty()) {
        std::cerr << "salon-content: no content folder "
                  << (contentDir.empty() ? std::string("next to the executable (use --content DIR)") : "at " + contentDir)
                  << "\n";
        return 1;
    }
    if (pixels->parsed()) return RunPixelsCommand(root, check, std::cout, std::cerr);
    return RunGenerateCommand(root, std::cout, std::cerr);
}

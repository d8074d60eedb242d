// salon-content: the content tool. `pixels [--check]` keeps the levels' pixel lists in step with
// their masks; `generate` rewrites the procedural first content. Finds the content next to the
// executable, like salon, or takes --content DIR.
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "app/salon-content/ContentGenerator.h"
#include "app/salon-content/ModelPreview.h"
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
    PreviewOptions preview;
    CLI::App* previewCommand = app.add_subcommand("preview", "Draw the customer (and the room) into a PNG on the CPU");
    previewCommand->add_option("--out", preview.out, "PNG file to write")->required();
    previewCommand->add_option("--camera", preview.camera, "A camera shot of Config/Camera, or front, side, hand");
    previewCommand->add_option("--state", preview.state, "Body animator state to show");
    previewCommand->add_option("--face-state", preview.faceState, "Face animator state (eyelids) to show");
    previewCommand->add_option("--time", preview.time, "Seconds into the state");
    previewCommand->add_option("--yaw", preview.yaw, "Yaw of the seated customer (100: turned for shaving)");
    previewCommand->add_flag("!--standing", preview.seated, "The customer at its spawn point instead of the chair");
    previewCommand->add_flag("!--no-room", preview.room, "Leave the room out");
    previewCommand->add_flag("--lift-hand", preview.liftHand, "Pull the right hand to Lift_Hand_R");
    previewCommand->add_option("--size", preview.width, "Width in pixels (height = 16/9 of it)");
    previewCommand->add_option("--mask", preview.masks, "PART=PATH: a mask texture drawn over that part (repeatable)");
    previewCommand->add_option("--content", contentDir, "Content folder (default: next to the executable)");
    CLI11_PARSE(app, argc, argv);

    const std::string root = platform::Resources::FindContentRoot(contentDir);
    if (root.empty()) {
        std::cerr << "salon-content: no content folder "
                  << (contentDir.empty() ? std::string("next to the executable (use --content DIR)") : "at " + contentDir)
                  << "\n";
        return 1;
    }
    if (pixels->parsed()) return RunPixelsCommand(root, check, std::cout, std::cerr);
    if (previewCommand->parsed()) {
        preview.height = preview.width * 16 / 9;
        return RunPreviewCommand(root, preview, std::cout, std::cerr);
    }
    return RunGenerateCommand(root, std::cout, std::cerr);
}

// salon-content: the content tool. `pixels [--check]` keeps the levels' pixel lists in step with
// their masks; `generate` rewrites the procedural first content; `preview` draws the customer. Finds
// the content next to the executable, like salon, or takes --content DIR.
#include <iostream>
#include <string>

#include "app/cli/CommandLine.h"
#include "app/salon-content/ContentGenerator.h"
#include "app/salon-content/ModelPreview.h"
#include "app/salon-content/PixelSync.h"
#include "platform/resources/Resources.h"

using salon::cli::CommandLine;

// The options are bound to locals first, cli.Parse fills them, and only then is the content root
// looked up, once for whichever subcommand was named. The exit status is that subcommand's own.
int main(int argc, char** argv) {
    CommandLine cli("salon-content", "salon-content: the content tool");
    CLI::App& app = cli.App();
    // Exactly one subcommand has to be named. The end of main relies on this: when neither pixels
    // nor preview was parsed, it can only be generate.
    app.require_subcommand(1);
    app.footer(
        "Exit status: 0 done, 1 a failure (no content folder, a file that cannot be read or written, a "
        "pixel list that differs under --check), 2 usage error.");
    std::string contentDir;
    // Each subcommand gets its own --content, all bound to the one contentDir, so the lookup below
    // need not know which was used. The string is held by reference and has to outlive the parse.
    auto addContent = [&contentDir](CLI::App& command) {
        command
            .add_option("--content", contentDir, "Content folder (default: next to the executable, or $SALON_CONTENT)")
            ->type_name("DIR");
    };
    bool check = false;
    CLI::App* pixels = app.add_subcommand("pixels", "Recompute every paint step's Pixel list from its mask texture");
    pixels->add_flag("--check", check, "Change nothing; exit 1 naming each level and step whose list differs");
    addContent(*pixels);
    CLI::App* generate =
        app.add_subcommand("generate", "Rewrite the procedural textures, configuration, shots and levels");
    addContent(*generate);

    // Options that are not given leave their field alone, so the defaults are whatever
    // PreviewOptions starts with.
    PreviewOptions preview;
    CLI::App* previewCommand = app.add_subcommand("preview", "Draw the customer (and the room) into a PNG on the CPU");
    previewCommand->add_option("--out", preview.out, "PNG file to write")->required()->type_name("FILE");
    previewCommand->add_option("--camera", preview.camera, "A camera shot of Config/Camera, or front, side, hand");
    previewCommand->add_option("--state", preview.state, "Body animator state to show");
    previewCommand->add_option("--face-state", preview.faceState, "Face animator state (eyelids) to show");
    CommandLine::AddReal(*previewCommand, "--time", preview.time, 0, 3600, "Seconds into the state (default 0.5)");
    CommandLine::AddReal(*previewCommand, "--yaw", preview.yaw, -360, 360,
                         "Yaw of the seated customer in degrees (default 180; 100: turned for shaving)");
    // The leading "!" makes the flag store false: --standing clears preview.seated, and --no-room
    // below clears preview.room.
    previewCommand->add_flag("!--standing", preview.seated, "The customer at its spawn point instead of the chair");
    previewCommand->add_flag("!--no-room", preview.room, "Leave the room out");
    previewCommand->add_flag("--lift-hand", preview.liftHand, "Pull the right hand to Lift_Hand_R");
    CommandLine::AddInteger(*previewCommand, "--width", preview.width, 16, 4096,
                            "Width in pixels, the height 16/9 of it (default 540)");
    previewCommand
        ->add_option_function<std::vector<std::string>>(
            "--mask",
            [&preview](const std::vector<std::string>& masks) {
                for (const std::string& mask : masks) {
                    // The split is at the first "=", so a path may itself contain one:
                    // "Head=a=b.png" passes. "Head", "=a.png" and "Head=" are refused, as both
                    // sides must be non-empty.
                    const size_t eq = mask.find('=');
                    if (eq == std::string::npos || eq == 0 || eq + 1 == mask.size())
                        throw CLI::ValidationError("--mask: \"" + mask + "\" is not PART=PATH");
                    preview.masks.push_back(mask);
                }
            },
            "A mask texture drawn over that part (repeatable)")
        ->type_name("PART=PATH");
    addContent(*previewCommand);
    // A status here ends the run before any content folder is looked for. The bound variables hold
    // the user's values only after this call.
    if (auto status = cli.Parse(argc, argv)) return *status;

    const std::string root = platform::Resources::FindContentRoot(contentDir);
    if (root.empty())
        return cli.Failure("no content folder " + (contentDir.empty()
                                                       ? std::string("next to the executable (use --content DIR)")
                                                       : "at " + contentDir));
    if (pixels->parsed()) return RunPixelsCommand(root, check, std::cout, std::cerr);
    if (previewCommand->parsed()) {
        // Multiplied before dividing, since 16 / 9 alone is 1 in integers. A width of 540 gives
        // 8640 / 9 = 960; a width of 16 gives 256 / 9, cut down to 28.
        preview.height = preview.width * 16 / 9;
        return RunPreviewCommand(root, preview, std::cout, std::cerr);
    }
    return RunGenerateCommand(root, std::cout, std::cerr);
}

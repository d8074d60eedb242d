// `salon-content preview`: draws the customer (and the room) into a PNG on the CPU, without a GPU,
// to look at the model, its poses and where the masks lie: a z-buffered rasteriser with the parts'
// textures, a mask overlaid per part, and one light.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

struct PreviewOptions {
    std::string out;                  // PNG file to write
    std::string camera = "Face";      // a camera shot of Config/Camera, or "front", "side", "hand"
    std::string state = "ZuoDaiJi";   // body animator state to show
    std::string faceState = "Standby";  // face animator state
    float time = 0.5f;                // seconds into it
    bool seated = true;               // the customer at the chair (yaw 180) rather than at its spawn point
    float yaw = 180.0f;               // seated customer's yaw (100: turned for shaving)
    bool room = true;
    bool liftHand = false;            // pull the right hand to Lift_Hand_R as the shaving step does
    int width = 540, height = 960;
    std::vector<std::string> masks;   // "Part=Texture/Mask/x.png": drawn over that part
};

int RunPreviewCommand(const std::string& contentRoot, const PreviewOptions& options, std::ostream& out, std::ostream& err);

// The customer's textures: each part's own texture (skin, face, clothes, hair, eyes; embedded in
// Role0.glb) and the treatment textures the levels name (tattoo, wrinkle and eye-bag masks, blood
// spots, hint overlays, the shaving cloth mask), each drawn in the texture layout of its part
// (RoleLayout.h) so that it lies on the model where it belongs. The same bytes every run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture2D.h"

struct PartTextures {
    std::shared_ptr<platform::Texture2D> body, face, rightHand, top, lower, shoes, hair, eye, eyelash;
};
PartTextures MakePartTextures();

struct SkinTextureFile {
    std::string path;  // resource path below the content root ("Texture/Mask/...png")
    std::shared_ptr<platform::Texture2D> texture;
};
// Every texture under Texture/Mask, Texture/Blood, Texture/Hint and Texture/Cloth (256 x 256).
std::vector<SkinTextureFile> MakeTreatmentTextures();

// The side of the treatment textures.
inline constexpr int kTreatmentTextureSize = 256;

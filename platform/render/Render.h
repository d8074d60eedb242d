// Start here: the render data of the engine layer. Everything is an image or a record in memory;
// the GL backend draws from this state, so game rules that read pixels run without a GPU.
//   Texture2D / RenderTexture / Graphics   images, render targets, copies and read-back
//   Material / Shader                      named properties; shaders by name
//   Mesh, MeshFilter, MeshRenderer, SkinnedMeshRenderer   geometry, renderers, baking a pose
//   PngCodec                               PNG files and the ".png" resource loader
#pragma once

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PngCodec.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"

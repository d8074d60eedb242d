// Start here: the OpenGL ES 3 backend. It draws what the render data (platform/render), the
// cameras and the UI widgets hold; it owns no game state.
//   EglContext      a GLES 3 context without a window (EGL surfaceless)
//   GLFramebuffer   an offscreen picture and its read-back (PNG)
//   GLRenderer      one picture of the current engine: cameras, meshes, materials, canvases
//   GLResources     GL copies of textures and meshes, refreshed when the CPU side changes
//   CanvasDrawer, GlyphAtlas, GLProgram   the UI pass, glyphs, compiled shaders
//
//     auto context = platform::EglContext::Create(&error);   // or a window's context
//     platform::GLRenderer renderer;
//     platform::GLFramebuffer picture(540, 960);
//     picture.Bind();
//     renderer.Render(540, 960);
//     picture.SavePng("frame.png");
#pragma once

#include "platform/gl/EglContext.h"
#include "platform/gl/GLFramebuffer.h"
#include "platform/gl/GLRenderer.h"
#include "platform/gl/GLResources.h"

// The base of drawable UI widgets: a colour, whether it catches touches, and the quads it draws.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/UIBehaviour.h"

namespace platform {

class Camera;
class Canvas;

// One corner of a UI quad, in the graphic's local units.
struct UIVertex {
    glm::vec3 position{0.0f};
    glm::vec4 color{1.0f};
    glm::vec2 uv{0.0f};
};

class Graphic : public UIBehaviour {
public:
    const glm::vec4& color() const { return m_Color; }
    void SetColor(const glm::vec4& color) { m_Color = color; }
    // Whether touches stop at this graphic (and reach the handlers on it and above it).
    bool raycastTarget = true;

    // The nearest enabled canvas on this object or above it.
    Canvas* canvas() const;

    // Whether a touch at `screenPoint` lands on this graphic, seen through `eventCamera` (none for
    // overlay canvases): active, enabled, a raycast target, inside the rectangle, and not turned away
    // by a canvas group above it.
    virtual bool Raycast(glm::vec2 screenPoint, const Camera* eventCamera) const;

    // The geometry a renderer draws, as triangles (three vertices each). A plain graphic is one quad
    // over its rectangle in its colour (times the canvas groups' alpha).
    virtual void PopulateMesh(std::vector<UIVertex>& out) const;

protected:
    void AddQuad(std::vector<UIVertex>& out, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                 const glm::vec4& color) const;

private:
    glm::vec4 m_Color{1.0f};
};

}  // namespace platform

list(APPEND game_sources
    tools/BeautyMaster.cpp
    tools/BrushControl.cpp
    tools/ColliderInterface.cpp
    tools/GameShader.cpp
    tools/InjectionCanvas.cpp
    tools/Injector.cpp
    tools/ProjectorModelCanvas.cpp
    tools/RoleProperty.cpp
    tools/TextureTool.cpp
    tools/UpdateMesh.cpp
    tools/VavuraDareriModelCanvas.cpp
)

// A flat rectangle with separately rounded corners, built at run time as a triangle fan around its
// centre and drawn with the default sprite material.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

// Layout, with c = CornerVertexCount and n = 4c: vertex 0 is the front centre, 1..n the front rim,
// clockwise (y up) from where the left edge meets the top-left arc: top-left arc, top edge,
// top-right arc, right edge, bottom-right arc, bottom edge, bottom-left arc, left edge. Front
// triangles are (0, j+1, j+2), the last closing on (0, n, 1). Double-sided meshes add the back
// centre n+1 and the back rim n+2..2n+1, the front rim in reverse (vertex 2n+2-p is vertex p), with
// their own fan after the front one. Scene data may rely on these indices.
class RoundedQuadMesh : public engine::Component {
public:
    float RoundEdges = 0.5f;  // radius added to every corner
    float RoundTopLeft = 0;
    float RoundTopRight = 0;
    float RoundBottomLeft = 0;
    float RoundBottomRight = 0;
    float Width = 1;   // half the width: x spans -Width..Width
    float Height = 1;  // half the height: y spans -Height..Height
    int CornerVertexCount = 8;  // vertices per corner arc; raised to 2 when lower
    bool CreateUV = true;
    bool DoubleSided = false;

    // Arcs finer than this only cost memory; a larger count is logged and capped.
    static constexpr int kMaxCornerVertexCount = 1024;

    // Takes (or adds) the mesh holder and renderer, makes the mesh and the material, applies the
    // texture and sorting, and builds the mesh.
    void start() override;

    // Rebuilds the mesh from the current fields and returns it. Corner radii are clamped to 0..1
    // whatever the size. The arrays are reused while their lengths fit. Before set-up the mesh is
    // built all the same, on a mesh of its own that set-up then hands to the holder.
    engine::MeshPtr UpdateMesh();

    engine::TexturePtr texture() const { return m_texture; }
    // Stored; given to the material at once when it exists, otherwise at set-up.
    void setTexture(engine::TexturePtr t);
    const std::string& sortingLayerName() const { return m_SortingLayerName; }
    void setSortingLayerName(std::string name);
    int sortingOrder() const { return m_SortingOrder; }
    void setSortingOrder(int order);

    const std::vector<engine::Vec3>& vertices() const { return m_Vertices; }
    const std::vector<engine::Vec3>& normals() const { return m_Normals; }
    const std::vector<engine::Vec2>& uv() const { return m_UV; }
    const std::vector<int>& triangles() const { return m_Triangles; }
    engine::MeshFilter* meshFilter() const { return m_MeshFilter; }
    engine::MeshRenderer* meshRenderer() const { return m_Renderer; }
    const engine::MaterialPtr& material() const { return m_Mat; }

private:
    engine::MeshFilter* m_MeshFilter = nullptr;  // components of the same object, gone only with it
    engine::MeshRenderer* m_Renderer = nullptr;
    engine::MeshPtr m_Mesh;
    std::vector<engine::Vec3> m_Vertices;
    std::vector<engine::Vec3> m_Normals;
    std::vector<engine::Vec2> m_UV;
    std::vector<int> m_Triangles;
    engine::MaterialPtr m_Mat;
    engine::TexturePtr m_texture;
    std::string m_SortingLayerName = "Default";
    int m_SortingOrder = 0;
};

// RoundedQuadMesh: set-up and the building of the rounded rectangle's vertices and fan.
#include "game/crowd/RoundedQuadMesh.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace {

// Generates a rounded rectangle as vertex, normal, UV and index arrays and copies them into one
// mesh that the object's holder shares. start wires up the components and material, pushes the
// stored texture and sorting through, and then builds. The setters store their value first and
// forward it only once their target exists, so they work before or after start. Changes to the
// public shape fields show only after another UpdateMesh call.
constexpr float kHalfPi = 1.57079632679489661923f;

// The sum is limited to 0..1, so 0.8 + 0.5 gives 1. NaN is handled first because comparisons with
// it are false and a clamp can let it through.
float CornerRadius(float extra, float edges) {
    float r = extra + edges;
    return std::isnan(r) ? 0.f : engine::clampf(r, 0, 1);
}

template <class T>
void FitLength(std::vector<T>& v, size_t n) {
    // When the length already fits, old values stay, so UpdateMesh has to write every entry it
    // hands on.
    if (v.size() != n) v.assign(n, T{});
}

}  // namespace

void RoundedQuadMesh::start() {
    engine::Object& o = object();
    m_MeshFilter = o.getOrAddComponent<engine::MeshFilter>();
    m_Renderer = o.getOrAddComponent<engine::MeshRenderer>();
    if (!m_Mesh) m_Mesh = std::make_shared<engine::Mesh>();
    m_MeshFilter->sharedMesh = m_Mesh;
    m_Mat = engine::Material::create(engine::Material::kSpritesDefault);
    m_Renderer->sharedMaterial = m_Mat;
    if (m_texture) m_Mat->setMainTexture(m_texture);
    // The setter takes its name by value, so passing the member itself does not empty it.
    setSortingLayerName(m_SortingLayerName);
    setSortingOrder(m_SortingOrder);
    UpdateMesh();
}

void RoundedQuadMesh::setTexture(engine::TexturePtr t) {
    m_texture = std::move(t);
    if (m_Mat) m_Mat->setMainTexture(m_texture);
}

void RoundedQuadMesh::setSortingLayerName(std::string name) {
    m_SortingLayerName = std::move(name);
    if (m_Renderer) m_Renderer->setSortingLayerName(m_SortingLayerName);
}

void RoundedQuadMesh::setSortingOrder(int order) {
    m_SortingOrder = order;
    if (m_Renderer) m_Renderer->setSortingOrder(m_SortingOrder);
}

engine::MeshPtr RoundedQuadMesh::UpdateMesh() {
    // The angle step divides by c - 1, so one vertex per corner would divide by zero.
    if (CornerVertexCount < 2) CornerVertexCount = 2;
    if (CornerVertexCount > kMaxCornerVertexCount) {
        engine::logError("RoundedQuadMesh: " + std::to_string(CornerVertexCount) + " vertices per corner on '" +
                         object().name() + "' is too many; using " + std::to_string(kMaxCornerVertexCount));
        CornerVertexCount = kMaxCornerVertexCount;
    }
    const int c = CornerVertexCount, n = 4 * c, sides = DoubleSided ? 2 : 1;
    // With 8 per corner, n is 32: 33 vertices single-sided, 66 double-sided.
    const size_t vertexCount = static_cast<size_t>(n * sides + sides);
    FitLength(m_Vertices, vertexCount);
    FitLength(m_Normals, vertexCount);
    FitLength(m_Triangles, static_cast<size_t>(3 * n * sides));
    if (CreateUV) FitLength(m_UV, vertexCount);

    m_Vertices[0] = {0, 0, 0};
    if (CreateUV) {
        m_UV[0] = {0.5f, 0.5f};
        if (DoubleSided) m_UV[n + 1] = {0.5f, 0.5f};
    }

    const float rTL = CornerRadius(RoundTopLeft, RoundEdges), rTR = CornerRadius(RoundTopRight, RoundEdges);
    const float rBL = CornerRadius(RoundBottomLeft, RoundEdges), rBR = CornerRadius(RoundBottomRight, RoundEdges);
    const float W = Width, H = Height;
    for (int i = 1; i <= c; ++i) {
        // From 0 to a quarter turn along each arc.
        const float a = static_cast<float>(i - 1) * kHalfPi / static_cast<float>(c - 1);
        const float s = std::sin(a), k = std::cos(a);
        // With half sizes 1 and radius 0.5 this arc runs from (-1, 0.5) to (-0.5, 1). The next
        // corners swap or mirror sine and cosine so that the rim continues clockwise.
        m_Vertices[i] = {-W + rTL * (1 - k), H - rTL * (1 - s), 0};
        m_Vertices[c + i] = {W - rTR * (1 - s), H - rTR * (1 - k), 0};
        m_Vertices[2 * c + i] = {W - rBR * (1 - k), -H + rBR * (1 - s), 0};
        m_Vertices[3 * c + i] = {-W + rBL * (1 - s), -H + rBL * (1 - k), 0};
    }
    // The mapping uses position, not size: x from -1 to 1 covers 0 to 1, while a Width of 2 runs
    // from -0.5 to 1.5.
    if (CreateUV)
        for (int p = 1; p <= n; ++p) m_UV[p] = {m_Vertices[p].x * 0.5f + 0.5f, m_Vertices[p].y * 0.5f + 0.5f};
    if (DoubleSided) {
        m_Vertices[n + 1] = {0, 0, 0};
        // With n = 32, rim vertex 1 is copied to 65 and 32 to 34, so the same fan order winds the
        // opposite way for the back.
        for (int p = 1; p <= n; ++p) {
            m_Vertices[2 * n + 2 - p] = m_Vertices[p];
            if (CreateUV) m_UV[2 * n + 2 - p] = m_UV[p];
        }
    }

    for (int v = 0; v <= n; ++v) m_Normals[v] = {0, 0, -1};  // towards the viewer, who looks along +z
    for (int v = n + 1; v < static_cast<int>(vertexCount); ++v) m_Normals[v] = {0, 0, 1};

    for (int j = 0; j < n; ++j) {
        m_Triangles[3 * j] = 0;
        m_Triangles[3 * j + 1] = j + 1;
        m_Triangles[3 * j + 2] = j + 1 < n ? j + 2 : 1;
    }
    if (DoubleSided)
        for (int j = 0; j < n; ++j) {
            int* t = &m_Triangles[3 * (n + j)];
            t[0] = n + 1;
            t[1] = n + j + 2;
            t[2] = j + 1 < n ? n + j + 3 : n + 2;
        }

    if (!m_Mesh) m_Mesh = std::make_shared<engine::Mesh>();
    // The same mesh object is emptied and refilled, so whoever holds the pointer sees the new
    // shape, and old triangles never index the new vertices.
    m_Mesh->clear();
    m_Mesh->vertices = m_Vertices;
    m_Mesh->normals = m_Normals;
    if (CreateUV) m_Mesh->uv = m_UV;
    m_Mesh->triangles = m_Triangles;
    return m_Mesh;
}

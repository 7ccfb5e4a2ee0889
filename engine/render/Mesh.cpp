// Materials and the mesh renderer.
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

// Keeps material settings and turns a mesh into batch triangles. The shader name is resolved once,
// at construction, and effect() later packs the shader and its radius for the batch. The renderer
// checks the mesh from the filter on its own object, transforms it on the CPU into buffers reused
// between draws, and submits it under the material's effect.
Material::Material(std::string shaderName) : shaderName_(std::move(shaderName)) {
    if (shaderName_ == kCircleHole) {
        shader_ = ShaderKind::CircleHole;
        floats_["_Radius"] = 1.f;  // open until told otherwise
    } else if (shaderName_ != kSpritesDefault) {
        logWarning("Material: unknown shader \"" + shaderName_ + "\"; drawing as " + kSpritesDefault);
    }
}

std::shared_ptr<Material> Material::create(std::string shaderName) {
    return std::make_shared<Material>(std::move(shaderName));
}

// Any name is accepted and stored, though effect() reads only "_Radius". Looking up by view builds
// a string only for a new name.
void Material::setFloat(std::string_view name, float value) {
    auto it = floats_.find(name);
    if (it == floats_.end())
        floats_.emplace(std::string(name), value);
    else
        it->second = value;
}

float Material::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

bool Material::hasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }

BatchEffect Material::effect() const {
    BatchEffect e;
    e.shader = shader_;
    if (shader_ == ShaderKind::CircleHole) e.radius = getFloat("_Radius");
    return e;
}

void MeshRenderer::draw(SpriteBatch& batch, const Rect&) {
    MeshFilter* filter = object().getComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh) return;
    const Mesh& mesh = *filter->sharedMesh;
    size_t nv = mesh.vertices.size();
    if (nv == 0 || mesh.triangles.size() < 3) return;
    // Logs once per faulty mesh rather than every frame; the address alone identifies the mesh.
    auto bad = [&](const std::string& why) {
        if (reportedBad_ != &mesh) logError("MeshRenderer: \"" + object().name() + "\": " + why + "; not drawn");
        reportedBad_ = &mesh;
    };
    if (nv > 65536) return bad(std::to_string(nv) + " vertices (at most 65536)");
    // Must run before the indices are narrowed to 16 bits, where -1 would turn into 65535.
    for (int t : mesh.triangles)
        if (t < 0 || static_cast<size_t>(t) >= nv) return bad("triangle index " + std::to_string(t) + " out of range");
    // A mesh that has been repaired may be reported again if it breaks later.
    if (reportedBad_ == &mesh) reportedBad_ = nullptr;

    Color color = sharedMaterial ? sharedMaterial->color() : Color::white();
    if (color.a <= 0.f) return;
    const TexturePtr& texture = sharedMaterial ? sharedMaterial->mainTexture() : batch.whiteTexture();
    uint8_t cr = SpriteBatch::toByte(color.r), cg = SpriteBatch::toByte(color.g), cb = SpriteBatch::toByte(color.b),
            ca = SpriteBatch::toByte(color.a);
    const Transform::Affine& m = transform().localToWorld();
    // Coordinates count only when there is one per vertex; otherwise every vertex samples the
    // texture's centre.
    bool hasUv = mesh.uv.size() == nv;
    vertices_.resize(nv);
    for (size_t i = 0; i < nv; ++i) {
        const Vec3& p = mesh.vertices[i];
        Vec2 uv = hasUv ? mesh.uv[i] : Vec2{0.5f, 0.5f};
        vertices_[i] = {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty, uv.x, uv.y, cr, cg, cb, ca};
    }
    // Leftover indices that make no whole triangle are dropped: 8 entries become 6.
    indices_.resize(mesh.triangles.size() - mesh.triangles.size() % 3);
    for (size_t i = 0; i < indices_.size(); ++i) indices_[i] = static_cast<uint16_t>(mesh.triangles[i]);

    // The effect is batch state that outlives this call, so it is put back for whatever draws
    // next.
    BatchEffect saved = batch.effect();
    batch.setEffect(sharedMaterial ? sharedMaterial->effect() : BatchEffect{});
    batch.drawTriangles(texture, vertices_, indices_);
    batch.setEffect(saved);
}

}  // namespace engine

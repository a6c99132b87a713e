/*
 * Builds a Scene, either from a parsed statement list or from a file read one statement at a time,
 * through Builder. Builder walks each group body and sorts every statement into messages, document
 * settings, transforms, id and flags, materials, child blocks or plain parameters. Transforms are
 * composed as row-major 4x4 matrices with the translation in the last row, so a newly given matrix
 * is multiplied on the left. Geometry blocks are copied into mesh or NURBS fields, and their array
 * counts are checked against each other. Each failure records an offset and an expected text in
 * the shared ReadError and returns false up the chain.
 */
#include "platform/renderer/scene_model.h"

#include <cmath>
#include <cstdio>


namespace renderer {

Matrix identityMatrix() { return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// out[r][c] sums a's row r times b's column c; for a row vector p, p times multiply(a, b) applies
// a first, then b.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
    }
    return out;
}

namespace {

// Collects numbers in order: a Number or Switch gives its number, a Run its scalars, and an Array
// the numbers of its elements' items in turn. Text, Word and other kinds give none. Example: a
// Number 1 followed by an Array whose elements hold 2 and 3 yields {1, 2, 3}.
void appendNumbers(const Item& item, std::vector<double>& out) {
    switch (item.kind) {
    case Item::Kind::Number:
    case Item::Kind::Switch: out.push_back(item.number); break;
    case Item::Kind::Run: out.insert(out.end(), item.scalars.begin(), item.scalars.end()); break;
    case Item::Kind::Array:
        for (const Statement& element : item.elements) {
            for (const Item& inner : element.items) appendNumbers(inner, out);
        }
        break;
    default: break;
    }
}

}  // namespace

std::vector<double> Parameter::numbers() const {
    std::vector<double> out;
    for (const Item& item : value) appendNumbers(item, out);
    return out;
}

// Returns an empty string when the value holds no Text item, so a missing text and an empty one
// look the same to callers.
std::string Parameter::text() const {
    for (const Item& item : value) {
        if (item.kind == Item::Kind::Text) return item.text;
    }
    return "";
}

namespace {

// Linear search that returns the first parameter with the name, so a later duplicate is shadowed;
// null when none matches.
template <typename Parameters>
const Parameter* findIn(const Parameters& parameters, const std::string& name) {
    for (const Parameter& parameter : parameters) {
        if (parameter.name == name) return &parameter;
    }
    return nullptr;
}

// An import option given as one number.
bool importOption(const Scene& scene, const char* name, double& value) {
    // Import options exist only once the builder has kept a matching "load" section. The option
    // must hold exactly one number, so a list or a text value counts as absent.
    const Parameter* option = scene.hasImportOptions ? scene.importOptions.find(name) : nullptr;
    if (option == nullptr) return false;
    const std::vector<double> n = option->numbers();
    if (n.size() != 1) return false;
    value = n[0];
    return true;
}

}  // namespace

const Parameter* Shader::find(const std::string& name) const { return findIn(parameters, name); }
const Parameter* Section::find(const std::string& name) const { return findIn(parameters, name); }

double Scene::meterScale() const {
    double scale = 0;
    // Falls back to 1 for a missing, NaN, infinite, zero or negative value; 0.01 stays 0.01, and
    // -2 gives 1.
    return importOption(*this, "meter_scale", scale) && std::isfinite(scale) && scale > 0 ? scale : 1;
}

int Scene::upAxis() const {
    double axis = 0;
    // Accepts 0 to 5 and truncates, so 2.7 gives axis 2; -1, 6 or a missing option give 1.
    return importOption(*this, "import_up_vector", axis) && axis >= 0 && axis <= 5 ? static_cast<int>(axis) : 1;
}

bool Scene::adjustCamera() const {
    double adjust = 0;
    // True unless the option is present as a single number equal to 0.
    return !importOption(*this, "import_adjust_camera", adjust) || adjust != 0;
}

namespace {

// A number that is a whole signed 32-bit value.
bool wholeInt(double value, int& out) {
    // The range test is negated so that NaN fails as well; 3.5 and 2147483648 fail, while
    // -2147483648 passes.
    if (!(value >= -2147483648.0 && value <= 2147483647.0) || value != std::floor(value)) return false;
    out = static_cast<int>(value);
    return true;
}

bool isWord(const Item& item, const char* text) { return item.kind == Item::Kind::Word && item.text == text; }

// The keyword of a statement ("group", "material"...), after an optional
// "#define", with the index of the first item after it.
struct Head {
    bool definition = false;
    std::string keyword;
    size_t next = 0;
};

// Example: the items "#define", "material", "red" give definition true, keyword "material" and
// next 2. When the item at next is not a Word, the keyword stays empty and next does not move.
Head headOf(const Statement& statement) {
    Head head;
    const std::vector<Item>& items = statement.items;
    if (!items.empty() && isWord(items[0], "#define")) {
        head.definition = true;
        head.next = 1;
    }
    if (head.next < items.size() && items[head.next].kind == Item::Kind::Word) {
        head.keyword = items[head.next].text;
        ++head.next;
    }
    return head;
}

// Takes the text of every remaining item, whatever its kind.
std::vector<std::string> labelsFrom(const Statement& statement, size_t first) {
    std::vector<std::string> labels;
    for (size_t i = first; i < statement.items.size(); ++i) labels.push_back(statement.items[i].text);
    return labels;
}

std::string firstLabel(const Statement& statement, size_t first) {
    return first < statement.items.size() ? statement.items[first].text : std::string();
}

// The rest of a statement holds only numbers, exactly `count` of them.
bool numbersAfter(const Statement& statement, size_t first, size_t count, std::vector<double>& out) {
    // A statement with a body, or with one item too many or too few, is rejected. "scale 2 2 2"
    // has next 1 and four items, so it matches a count of 3.
    if (statement.hasBody || statement.items.size() != first + count) return false;
    out.clear();
    for (size_t i = first; i < statement.items.size(); ++i) {
        if (statement.items[i].kind != Item::Kind::Number) return false;
        out.push_back(statement.items[i].number);
    }
    return true;
}

// Precondition: n holds at least at + 16 values; each caller checks the count first.
Matrix matrixFrom(const std::vector<double>& n, size_t at = 0) {
    Matrix m;
    for (size_t i = 0; i < 16; ++i) m[i] = n[at + i];
    return m;
}

constexpr double kPi = 3.14159265358979323846;

Matrix scaleMatrix(double x, double y, double z) { return Matrix{{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}}; }

// The translation sits in the last row, indices 12 to 14, to match the row-major product in
// multiply.
Matrix translateMatrix(double x, double y, double z) { return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }

// Degrees about x, then y, then z.
Matrix rotateMatrix(double x, double y, double z) {
    // a and b are the other two axes in cyclic order. Rotating 90 degrees about z (axis 2) sets
    // m[1] to 1 and m[4] to -1, so the row (1, 0, 0) maps to (0, 1, 0).
    auto about = [](int axis, double degrees) {
        const double r = degrees * kPi / 180, c = std::cos(r), s = std::sin(r);
        Matrix m = identityMatrix();
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        m[a * 4 + a] = c;
        m[a * 4 + b] = s;
        m[b * 4 + a] = -s;
        m[b * 4 + b] = c;
        return m;
    };
    // With row vectors the left factor acts first, which gives the x, y, z order.
    return multiply(multiply(about(0, x), about(1, y)), about(2, z));
}

// Transform statements of a block: "transform" applies a matrix before the
// ones given so far, "set transform" replaces them; scale, rotate and
// translate are matrices of their own. False when the statement is none.
bool applyTransform(const Statement& statement, const Head& head, Matrix& transform, bool* seen = nullptr) {
    // A definition is never a transform, so "#define translate ..." returns false and falls
    // through to the caller's other handlers.
    if (head.definition) return false;
    std::vector<double> n;
    // "set transform" needs the word "transform" right after "set" and then exactly 16 numbers; it
    // discards whatever was composed before.
    if (head.keyword == "set" && head.next < statement.items.size() && isWord(statement.items[head.next], "transform") &&
        numbersAfter(statement, head.next + 1, 16, n)) {
        transform = matrixFrom(n);
    } else if (head.keyword == "transform" && numbersAfter(statement, head.next, 16, n)) {
        transform = multiply(matrixFrom(n), transform);
    } else if (head.keyword == "scale" && numbersAfter(statement, head.next, 3, n)) {
        transform = multiply(scaleMatrix(n[0], n[1], n[2]), transform);
    } else if (head.keyword == "rotate" && numbersAfter(statement, head.next, 3, n)) {
        transform = multiply(rotateMatrix(n[0], n[1], n[2]), transform);
    } else if (head.keyword == "translate" && numbersAfter(statement, head.next, 3, n)) {
        transform = multiply(translateMatrix(n[0], n[1], n[2]), transform);
    } else {
        return false;
    }
    // seen is set only when a statement was applied; buildCamera passes hasTransform here.
    if (seen != nullptr) *seen = true;
    return true;
}

// "id" and "flags" with one whole number.
bool applyNumbering(const Statement& statement, const Head& head, bool& hasId, uint32_t& id, bool& hasFlags,
                    uint32_t& flags) {
    std::vector<double> n;
    // The single value must be a whole number from 0 to 4294967295 before the keyword is looked
    // at. "id -1" or "flags 2.5" return false, and the caller then stores the statement as a plain
    // parameter.
    if (head.definition || !numbersAfter(statement, head.next, 1, n)) return false;
    if (n[0] < 0 || n[0] > 4294967295.0 || n[0] != std::floor(n[0])) return false;
    if (head.keyword == "id") {
        hasId = true;
        id = static_cast<uint32_t>(n[0]);
        return true;
    }
    if (head.keyword == "flags") {
        hasFlags = true;
        flags = static_cast<uint32_t>(n[0]);
        return true;
    }
    return false;
}

bool isSlotKind(const std::string& name) {
    return name == "surface" || name == "shadow" || name == "volume" || name == "reflection map";
}

// The group a "group" statement opens, before its body is read.
Group groupOpenedBy(const Statement& statement, const Head& head) {
    Group group;
    // The body is not read here: groupBody fills it for a parsed list, and the file reader fills
    // it statement by statement.
    group.name = firstLabel(statement, head.next);
    group.offset = statement.offset;
    group.definition = head.definition;
    return group;
}

// Holds the scene and error being filled. While it walks nested groups, it writes failures through
// fail and puts scene-wide items (messages, errors, cameras, material definitions, import options)
// straight into the scene.
class Builder {
public:
    Builder(Scene& scene, ReadError& error) : scene_(scene), error_(error) {}

    bool build(const std::vector<Statement>& statements) {
        scene_.root = Group();
        return groupBody(statements, scene_.root);
    }

    // The same from a file read one statement at a time, entering every
    // group: only the statement at hand is held in its read form, never the
    // whole file's. On failure the scene holds the groups read so far.
    bool build(std::FILE* file, const std::string& path) {
        // The stack starts with the root. The callback pushes an OpenGroup for each "group"
        // statement, and each BodyEnd pops one through closeGroup, so open.back() is the group
        // whose body is being read.
        std::vector<OpenGroup> open(1);
        StatementReader statements(
            file,
            [&open](const Statement& statement) {
                const Head head = headOf(statement);
                if (head.keyword != "group") return false;
                // Matches groupStatement: a group statement uses up any pending "#modify" without
                // passing it on.
                open.back().modifyNext = false;
                open.push_back(OpenGroup{groupOpenedBy(statement, head)});
                return true;
            },
            true);
        Statement statement;
        StatementReader::Result result;
        bool built = true;
        while (built && (result = statements.next(statement)) != StatementReader::Result::End) {
            if (result == StatementReader::Result::Error) {
                error_ = statements.error();
                built = false;
            } else if (result == StatementReader::Result::BodyEnd) {
                closeGroup(open);
            } else {
                // Each open group carries its own modifyNext, so a "#modify" applies within the
                // body it was written in.
                built = groupStatement(statement, open.back().group, open.back().modifyNext);
            }
        }
        // A stream error, as opposed to a parse error, is reported at offset 0 with the path.
        // Groups left open, by a failure or otherwise, are then folded into their parents so that
        // the root keeps what was read.
        if (built && std::ferror(file) != 0) built = fail(0, "a readable file " + path);
        while (open.size() > 1) closeGroup(open);
        scene_.root = std::move(open.front().group);
        return built;
    }

private:
    // A group whose body is being read from a file.
    struct OpenGroup {
        Group group;
        bool modifyNext = false;
    };

    // Returns false every time, so callers can write "return fail(...)".
    bool fail(size_t offset, const std::string& expected) {
        error_.offset = offset;
        error_.expected = expected;
        return false;
    }

    // A named value: a quoted name, or the bare words before the value.
    Parameter parameter(const Statement& statement) {
        // Example: a Word "surface", a Bang and a Text "plastic" with a body give the name
        // "surface", the shader type "plastic" and an empty value. The bare Words "base colour"
        // followed by numbers give the name "base colour" with those numbers as its value.
        Parameter p;
        p.offset = statement.offset;
        const std::vector<Item>& items = statement.items;
        size_t i = 0;
        if (!items.empty() && items[0].kind == Item::Kind::Text) {
            p.name = items[0].text;
            i = 1;
        } else {
            while (i < items.size() && items[i].kind == Item::Kind::Word) {
                if (i > 0) p.name += ' ';
                p.name += items[i].text;
                ++i;
            }
        }
        if (i < items.size() && items[i].kind == Item::Kind::Bang) ++i;
        size_t end = items.size();
        if (statement.hasBody) {
            Shader shader;
            shader.offset = statement.bodyOffset;
            // The last item before the body becomes the shader's type and is left out of the
            // value; when no item follows the name, the type stays empty.
            if (end > i) shader.type = items[--end].text;
            shader.parameters = parameters(statement.body);
            p.shader.push_back(std::move(shader));
        }
        p.value.assign(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(end));
        return p;
    }

    std::vector<Parameter> parameters(const std::vector<Statement>& body) {
        std::vector<Parameter> out;
        for (const Statement& statement : body) {
            // "#print" and "#error" lines inside a body go to the scene, not into the parameter
            // list.
            if (!message(statement)) out.push_back(parameter(statement));
        }
        return out;
    }

    // Statements that belong to the document wherever they stand.
    bool message(const Statement& statement) {
        if (statement.items.empty()) return false;
        if (isWord(statement.items[0], "#print")) {
            scene_.messages.push_back(statement.message);
            return true;
        }
        if (isWord(statement.items[0], "#error")) {
            scene_.errors.push_back(statement.message);
            return true;
        }
        return false;
    }

    bool documentStatement(const Statement& statement, const Head& head) {
        if (head.definition || statement.hasBody) return false;
        const std::vector<Item>& items = statement.items;
        const size_t n = head.next;
        // wholeInt stores a whole version itself, so this branch has an empty body. A version that
        // is not whole returns false and ends up as a plain parameter.
        if (head.keyword == "version" && items.size() == n + 1 && items[n].kind == Item::Kind::Number &&
            wholeInt(items[n].number, scene_.version)) {
        } else if (head.keyword == "render" && items.size() == n) {
            scene_.render = true;
        } else if (head.keyword == "progress" && items.size() == n + 2 && items[n].kind == Item::Kind::Text) {
            // Only the first of the two items is kept; the second may be of any kind.
            scene_.progress.push_back(items[n].text);
        } else if (head.keyword == "icon" && items.size() == n + 1 && items[n].kind == Item::Kind::Blob) {
            scene_.icons.push_back(items[n].text);
        } else if (head.keyword == "attribute" && items.size() == n + 2 && items[n].kind == Item::Kind::Text &&
                   items[n + 1].kind == Item::Kind::Text) {
            scene_.attributes.emplace_back(items[n].text, items[n + 1].text);
        } else {
            return false;
        }
        return true;
    }

    // Precondition: open holds at least two entries, so the root at the bottom is never popped
    // here.
    static void closeGroup(std::vector<OpenGroup>& open) {
        Group closed = std::move(open.back().group);
        open.pop_back();
        open.back().group.groups.push_back(std::move(closed));
    }

    bool groupBody(const std::vector<Statement>& body, Group& group) {
        bool modifyNext = false;
        for (const Statement& statement : body) {
            // Stops at the first failing statement and leaves the group partly filled.
            if (!groupStatement(statement, group, modifyNext)) return false;
        }
        return true;
    }

    // One statement of a group's body; modifyNext carries a "#modify" to the
    // statement after it.
    bool groupStatement(const Statement& statement, Group& group, bool& modifyNext) {
        const Head head = headOf(statement);
        // The flag is read and cleared before anything else, so a "#modify" affects only the very
        // next statement, and only when that statement is a camera.
        const bool modify = modifyNext;
        modifyNext = false;
        // Messages and document settings are tried first, so a statement such as "render" is taken
        // by the scene rather than stored as a group parameter.
        if (message(statement) || documentStatement(statement, head)) return true;
        if (head.keyword == "#modify" && !statement.hasBody && statement.items.size() == 1) {
            modifyNext = true;
            return true;
        }
        if (applyTransform(statement, head, group.transform) ||
            applyNumbering(statement, head, group.hasId, group.id, group.hasFlags, group.flags) ||
            material(statement, head, group.materials, group.materialRefs)) {
            return true;
        }
        // Any other statement without a body is kept as a parameter; only statements with a body
        // reach the keyword branches below.
        if (!statement.hasBody) {
            group.parameters.push_back(parameter(statement));
            return true;
        }
        if (head.keyword == "group") {
            Group child = groupOpenedBy(statement, head);
            if (!groupBody(statement.body, child)) return false;
            group.groups.push_back(std::move(child));
        } else if (head.keyword == "object") {
            Object object;
            if (!buildObject(statement, head, object)) return false;
            group.objects.push_back(std::move(object));
        } else if (head.keyword == "camera" && !head.definition) {
            // Cameras are collected for the whole scene rather than per group. A "#define camera"
            // block is not taken as a camera; it falls through to the last branch as a parameter.
            Camera camera = buildCamera(statement, head);
            camera.modify = modify;
            scene_.cameras.push_back(std::move(camera));
        } else if (head.keyword == "animation" && !head.definition) {
            Animation animation;
            if (!buildAnimation(statement, head, animation)) return false;
            group.animations.push_back(std::move(animation));
        } else if (isSectionKeyword(head.keyword)) {
            Section section = buildSection(statement, head);
            // Only the first "load" section with exactly that one label becomes the scene's import
            // options; later ones stay only in their group.
            if (section.keyword == "load" && section.labels.size() == 1 && section.labels[0] == "noxrtopt.so" &&
                !scene_.hasImportOptions) {
                scene_.importOptions = section;
                scene_.hasImportOptions = true;
            }
            group.sections.push_back(std::move(section));
        } else {
            // An unknown statement with a body becomes a parameter, and its body is read as a
            // shader.
            group.parameters.push_back(parameter(statement));
        }
        return true;
    }

    static bool isSectionKeyword(const std::string& keyword) {
        return keyword == "load" || keyword == "options" || keyword == "image" || keyword == "light" ||
               keyword == "accel" || keyword == "output" || keyword == "matrix" || keyword == "shader" ||
               keyword == "geometry";
    }

    Section buildSection(const Statement& statement, const Head& head) {
        Section section;
        section.keyword = head.keyword;
        section.labels = labelsFrom(statement, head.next);
        section.offset = statement.offset;
        for (const Statement& inner : statement.body) {
            const Head innerHead = headOf(inner);
            if (message(inner)) continue;
            // A nested statement with a body and a section keyword recurses into a subsection;
            // anything else, with or without a body, becomes a parameter.
            if (inner.hasBody && isSectionKeyword(innerHead.keyword)) {
                section.sections.push_back(buildSection(inner, innerHead));
            } else {
                section.parameters.push_back(parameter(inner));
            }
        }
        return section;
    }

    // A material block, kept by the scene when it is a definition, or a
    // "material <name>" statement that names one.
    bool material(const Statement& statement, const Head& head, std::vector<Material>& materials,
                  std::vector<std::string>& refs) {
        if (head.keyword != "material") return false;
        if (statement.hasBody) {
            // Definitions are collected for the whole scene; a plain material block belongs to the
            // group or object at hand.
            Material material = buildMaterial(statement, head);
            (material.definition ? scene_.materials : materials).push_back(std::move(material));
            return true;
        }
        // A reference takes exactly one item after "material"; "#define material x" without a body
        // is not a reference.
        if (head.definition || statement.items.size() != head.next + 1) return false;
        refs.push_back(firstLabel(statement, head.next));
        return true;
    }

    Material buildMaterial(const Statement& statement, const Head& head) {
        Material material;
        material.name = firstLabel(statement, head.next);
        material.offset = statement.offset;
        material.definition = head.definition;
        for (const Statement& inner : statement.body) {
            if (message(inner)) continue;
            Parameter p = parameter(inner);
            if (!isSlotKind(p.name)) {
                material.parameters.push_back(std::move(p));
                continue;
            }
            Material::Slot slot;
            slot.kind = p.name;
            // A slot with a body holds its shader. A slot without one refers to something by
            // number, and that number is 0 when the value is not a single whole number.
            if (!p.shader.empty()) {
                slot.shader = std::move(p.shader[0]);
            } else {
                const std::vector<double> id = p.numbers();
                slot.byId = true;
                if (id.size() != 1 || !wholeInt(id[0], slot.id)) slot.id = 0;
            }
            // The base colour comes from the first shader-based surface slot whose "diffuse" holds
            // exactly three numbers; later surfaces do not change it. Example: diffuse 0.8 0.2 0.2
            // gives baseColour {0.8, 0.2, 0.2}.
            if (slot.kind == "surface" && !slot.byId && !material.hasBaseColour) {
                const Parameter* diffuse = slot.shader.find("diffuse");
                const std::vector<double> rgb = diffuse != nullptr ? diffuse->numbers() : std::vector<double>();
                if (rgb.size() == 3) {
                    material.hasBaseColour = true;
                    for (int c = 0; c < 3; ++c) material.baseColour[c] = static_cast<float>(rgb[c]);
                }
            }
            material.slots.push_back(std::move(slot));
        }
        return material;
    }

    Camera buildCamera(const Statement& statement, const Head& head) {
        Camera camera;
        camera.name = firstLabel(statement, head.next);
        camera.offset = statement.offset;
        for (const Statement& inner : statement.body) {
            // Transform statements inside the camera compose into camera.transform and set
            // hasTransform; they are not stored as parameters.
            if (message(inner) || applyTransform(inner, headOf(inner), camera.transform, &camera.hasTransform)) continue;
            Parameter p = parameter(inner);
            const std::vector<double> n = p.numbers();
            if (p.name == "projection") {
                camera.projection = p.text();
            } else if (p.name == "fov" && n.size() == 1) {
                camera.fov = n[0];
            } else if (p.name == "window" && n.size() == 4) {
                for (int i = 0; i < 4; ++i) camera.window[i] = n[i];
            } else if (p.name == "position" && n.size() == 3) {
                camera.position = {{n[0], n[1], n[2]}};
            } else if (p.name == "direction" && n.size() == 3) {
                camera.direction = {{n[0], n[1], n[2]}};
            } else if (p.name == "up" && n.size() == 3) {
                camera.up = {{n[0], n[1], n[2]}};
            }
            // Every other statement is kept as a parameter, the recognised ones included. A
            // recognised name with the wrong count, such as "fov" with two numbers, leaves its
            // field unchanged.
            camera.parameters.push_back(std::move(p));
        }
        return camera;
    }

    bool buildAnimation(const Statement& statement, const Head& head, Animation& animation) {
        // The type and the name are the first two items after the keyword; a missing one gives an
        // empty string.
        animation.type = firstLabel(statement, head.next);
        animation.name = firstLabel(statement, head.next + 1);
        animation.offset = statement.offset;
        animation.parameters = parameters(statement.body);
        for (const Parameter& p : animation.parameters) {
            const std::vector<double> n = p.numbers();
            if (p.name == "start_time" && n.size() == 1) {
                // A start time that is not a whole 32-bit number becomes 0 rather than an error.
                if (!wholeInt(n[0], animation.startTime)) animation.startTime = 0;
            } else if (p.name == "duration" && n.size() == 1) {
                animation.duration = n[0];
            } else if (p.name == "folder") {
                animation.folder = p.text();
            } else if (p.name == "matrices") {
                // Example: 32 numbers give two matrices, while 20 numbers fail at the parameter's
                // offset.
                if (n.size() % 16 != 0) return fail(p.offset, "16 numbers per matrix in \"matrices\"");
                for (size_t at = 0; at < n.size(); at += 16) animation.matrices.push_back(matrixFrom(n, at));
            } else if (p.name == "timestamps") {
                if (!integers(p, n, animation.timestamps)) return false;
            }
        }
        return true;
    }

    bool integers(const Parameter& p, const std::vector<double>& n, std::vector<int32_t>& out) {
        // out is cleared first, so after a failure it holds the values that came before the bad
        // one.
        out.clear();
        for (double value : n) {
            int whole = 0;
            if (!wholeInt(value, whole)) return fail(p.offset, "whole 32-bit numbers in \"" + p.name + "\"");
            out.push_back(whole);
        }
        return true;
    }

    bool buildObject(const Statement& statement, const Head& head, Object& object) {
        object.name = firstLabel(statement, head.next);
        object.offset = statement.offset;
        object.definition = head.definition;
        for (const Statement& inner : statement.body) {
            const Head innerHead = headOf(inner);
            if (message(inner) || applyTransform(inner, innerHead, object.transform) ||
                applyNumbering(inner, innerHead, object.hasId, object.id, object.hasFlags, object.flags) ||
                material(inner, innerHead, object.materials, object.materialRefs)) {
                continue;
            }
            // A geometry block sets the kind and its parameters and is validated at once; the
            // first failing check ends the object's read.
            if (innerHead.keyword == "geometry" && inner.hasBody && !innerHead.definition) {
                object.geometryKind = firstLabel(inner, innerHead.next);
                object.geometryOffset = inner.offset;
                object.geometryParameters = parameters(inner.body);
                if (!geometry(object)) return false;
            } else {
                object.parameters.push_back(parameter(inner));
            }
        }
        return true;
    }

    bool geometry(Object& object) {
        for (const Parameter& p : object.geometryParameters) {
            const std::vector<double> n = p.numbers();
            if (!assignGeometry(object, p, n)) return false;
        }
        if (object.geometryKind == "triangles") return checkMesh(object);
        if (object.geometryKind == "nurbs") return checkNurbs(object);
        return true;
    }

    bool assignGeometry(Object& object, const Parameter& p, const std::vector<double>& n) {
        Mesh& mesh = object.mesh;
        NurbsSurface& s = object.nurbs;
        // Vertices, normals and uvs are narrowed from double to float.
        auto floats = [&](std::vector<float>& out) { out.assign(n.begin(), n.end()); };
        auto single = [&](double& out) {
            if (n.size() == 1) out = n[0];
        };
        // Keeps the previous order unless exactly one number from 0 to 1e6 is given, a range that
        // keeps the int cast valid; a fractional value is truncated.
        auto order = [&](int& out) {
            if (n.size() == 1 && n[0] >= 0 && n[0] <= 1e6) out = static_cast<int>(n[0]);
        };
        const std::string& name = p.name;
        // Index arrays such as "triangles" must hold whole 32-bit numbers, and the first value
        // that is not one fails the read.
        if (object.geometryKind == "triangles") {
            if (name == "vertices") floats(mesh.vertices);
            else if (name == "normals") floats(mesh.normals);
            else if (name == "uv_tex") floats(mesh.uvs);
            else if (name == "triangles") return integers(p, n, mesh.triangles);
        } else if (object.geometryKind == "nurbs") {
            if (name == "umin") single(s.umin);
            else if (name == "umax") single(s.umax);
            else if (name == "vmin") single(s.vmin);
            else if (name == "vmax") single(s.vmax);
            else if (name == "uorder") order(s.uorder);
            else if (name == "vorder") order(s.vorder);
            else if (name == "uknot") s.uknot = n;
            else if (name == "vknot") s.vknot = n;
            else if (name == "Pw") s.pw = n;
            else if (name == "trim_nedges") return integers(p, n, s.trimNedges);
            else if (name == "trim_inside") return integers(p, n, s.trimInside);
            else if (name == "edge_order") return integers(p, n, s.edgeOrder);
            else if (name == "edge_nknots") return integers(p, n, s.edgeNknots);
            else if (name == "edge_min") s.edgeMin = n;
            else if (name == "edge_max") s.edgeMax = n;
            else if (name == "edge_knot") s.edgeKnot = n;
            else if (name == "edge_uvw") s.edgeUvw = n;
        }
        // Names not listed above are accepted and kept only in geometryParameters.
        return true;
    }

    // Returns the offset of the first parameter with the name, or the geometry block's own offset
    // when there is none, so an error about an absent array still points into the block.
    size_t geometryOffset(const Object& object, const char* name) const {
        for (const Parameter& p : object.geometryParameters) {
            if (p.name == name) return p.offset;
        }
        return object.geometryOffset;
    }

    bool checkMesh(const Object& object) {
        const Mesh& mesh = object.mesh;
        // Example: 9 vertex values make three points, while 10 fail.
        if (mesh.vertices.size() % 3 != 0) {
            return fail(geometryOffset(object, "vertices"), "x, y, z triples in \"vertices\"");
        }
        if (mesh.triangles.size() % 3 != 0) {
            return fail(geometryOffset(object, "triangles"), "three vertex indices per triangle in \"triangles\"");
        }
        return true;
    }

    // The counts that tie the surface and trim arrays together.
    bool checkNurbs(const Object& object) {
        const NurbsSurface& s = object.nurbs;
        if (!s.uknot.empty() && !s.vknot.empty()) {
            // Control points per direction are knots less order. With 8 u knots of order 4 and 6 v
            // knots of order 3 that is 4 by 3, so "Pw" must hold 48 values. The check runs only
            // when both knot vectors are given.
            const long long nu = static_cast<long long>(s.uknot.size()) - s.uorder;
            const long long nv = static_cast<long long>(s.vknot.size()) - s.vorder;
            if (nu < 0 || nv < 0 || static_cast<long long>(s.pw.size()) != 4 * nu * nv) {
                return fail(geometryOffset(object, "Pw"),
                            "4 values per control point in \"Pw\" (knots less order in u times in v)");
            }
        }
        if (s.trimInside.size() != s.trimNedges.size()) {
            return fail(geometryOffset(object, "trim_inside"), "one \"trim_inside\" entry per \"trim_nedges\" entry");
        }
        // The sums run in long long, so adding many int32 counts cannot overflow.
        long long curves = 0;
        for (int32_t n : s.trimNedges) {
            if (n < 0) return fail(geometryOffset(object, "trim_nedges"), "curve counts of 0 or more in \"trim_nedges\"");
            curves += n;
        }
        const size_t c = static_cast<size_t>(curves);
        // Example: "trim_nedges" {2, 1} means 3 curves, so each of the four edge arrays needs 3
        // entries.
        if (s.edgeOrder.size() != c || s.edgeNknots.size() != c || s.edgeMin.size() != c || s.edgeMax.size() != c) {
            return fail(geometryOffset(object, "edge_order"),
                        std::to_string(curves) + " entries (the sum of \"trim_nedges\") in every edge array");
        }
        long long knots = 0, points = 0;
        for (size_t i = 0; i < c; ++i) {
            if (s.edgeNknots[i] < s.edgeOrder[i] || s.edgeOrder[i] < 0) {
                return fail(geometryOffset(object, "edge_nknots"), "at least as many knots as the order of each curve");
            }
            knots += s.edgeNknots[i];
            // With edge orders {3, 3, 2} and knot counts {5, 5, 4}, knots total 14 and points 2 +
            // 2 + 2 = 6, so "edge_knot" needs 14 values and "edge_uvw" needs 18.
            points += s.edgeNknots[i] - s.edgeOrder[i];
        }
        if (static_cast<long long>(s.edgeKnot.size()) != knots) {
            return fail(geometryOffset(object, "edge_knot"), std::to_string(knots) + " knots (the sum of \"edge_nknots\")");
        }
        if (static_cast<long long>(s.edgeUvw.size()) != 3 * points) {
            return fail(geometryOffset(object, "edge_uvw"), std::to_string(3 * points) + " u, v, w values in \"edge_uvw\"");
        }
        return true;
    }

    Scene& scene_;
    ReadError& error_;
};

}  // namespace

bool readScene(const char* data, size_t size, Scene& scene, ReadError& error) {
    // The scene is reset first, so a failed read leaves an empty or partly built scene rather than
    // an earlier scene's content.
    scene = Scene();
    std::vector<Statement> statements;
    // Parse errors come back in error from parseStatements, and only a parsed document is built.
    if (!parseStatements(data, size, statements, error)) return false;
    return Builder(scene, error).build(statements);
}

bool readScene(const std::vector<Statement>& statements, Scene& scene, ReadError& error) {
    scene = Scene();
    return Builder(scene, error).build(statements);
}

// True for a "group" statement, with or without "#define".
bool opensGroup(const Statement& head) { return headOf(head).keyword == "group"; }

bool readSceneFile(const std::string& path, Scene& scene, ReadError& error) {
    scene = Scene();
    FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened is reported at offset 0, with the path as what was expected.
    if (file == nullptr) {
        error.offset = 0;
        error.expected = "a readable file " + path;
        return false;
    }
    // The file is closed whether or not the build succeeds.
    const bool read = Builder(scene, error).build(file, path);
    std::fclose(file);
    return read;
}

}  // namespace renderer

// Blender 3.4's workbench render of glTF models from a given camera, for the tests that compare
// the 3D views' silhouettes with it.
#pragma once

#include <string_view>

namespace vantolin::app::testing {

// Arguments: the output folder, then per model "path sx s ex ey ez tx ty tz" (glTF axes): the model
// scaled by (sx, s, s) about the origin, the camera at e looking at t.
// Blender's importer turns glTF's +Y up into +Z up: (x, y, z) becomes (x, −z, y).
inline constexpr std::string_view kWorkbenchRenderScript = R"(
import sys, math, numpy
numpy.bool = bool
import bpy, mathutils
args = sys.argv[sys.argv.index('--') + 1:]
out = args[0]
for i, line in enumerate(args[1:]):
    f = line.split(' ')
    path, sx, s = f[0], float(f[1]), float(f[2])
    e = [float(v) for v in f[3:6]]
    t = [float(v) for v in f[6:9]]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    scene = bpy.context.scene
    pivot = bpy.data.objects.new('pivot', None)
    scene.collection.objects.link(pivot)
    for o in list(scene.objects):
        if o is not pivot and o.parent is None:
            o.parent = pivot
    pivot.scale = (sx, s, s)  # glTF z is Blender's −y: a uniform s keeps it
    data = bpy.data.cameras.new('camera')
    camera = bpy.data.objects.new('camera', data)
    scene.collection.objects.link(camera)
    scene.camera = camera
    data.sensor_fit = 'VERTICAL'
    data.angle_y = math.radians(45)
    data.clip_start = 0.01
    data.clip_end = 1000
    camera.location = (e[0], -e[2], e[1])
    target = mathutils.Vector((t[0], -t[2], t[1]))
    camera.rotation_euler = (target - camera.location).to_track_quat('-Z', 'Y').to_euler()
    r = scene.render
    r.engine = 'BLENDER_WORKBENCH'
    r.resolution_x, r.resolution_y, r.resolution_percentage = 320, 240, 100
    r.film_transparent = True
    r.image_settings.file_format = 'PNG'
    r.image_settings.color_mode = 'RGBA'
    r.filepath = out + '/render-%d.png' % i
    bpy.ops.render.render(write_still=True)
)";

}  // namespace vantolin::app::testing

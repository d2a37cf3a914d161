/*
 * Drives clip optimisation from an edit to a stored result without threads or a real clock.
 * Opening a clip or changing its settings makes a job due after a short wait; a call to
 * animations_frame past that time posts it, and a later call runs it and takes in the reply. A
 * reply is stored only if its generation still matches the clip's, which is how answers to
 * outdated settings are dropped. One test sends the same jobs through their byte form, and the
 * others check the texts shown to the user and the save dialogs. The workspace w is shared by
 * these steps, and tests set w.now themselves before an edit.
 */
#include <gtest/gtest.h>

#include "vantolin-ui/animations/byte_form.h"
#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/tests/clip_fixture.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {
namespace {

using testing::bones;
using testing::clip_glb;
using testing::ClipShape;
using testing::first_nodes;

// Runs each posted job as the worker's side of a byte host would, optionally garbling the answers.
class WorkerPort final : public BytePort {
 public:
  // The limit is read through the pointer at each post, so a test can start garbling after the
  // port has been moved into the remote. Zero leaves answers whole.
  explicit WorkerPort(std::size_t* garble_to) : garble_to_(garble_to) {}
  // Decodes, runs and answers at once, inside the call. Only optimise jobs may come this way:
  // std::get throws if the reply is of another kind.
  void post(ByteMessage message) override {
    ++*posted;
    auto job = decode_clip_job(message);
    ASSERT_TRUE(job.ok()) << job.error();
    ClipReply reply = run_animation_job(nullptr, std::move(job).value());
    ByteMessage answer = encode_clip_reply(std::get<OptimizedReply>(reply));
    if (*garble_to_ && answer.size() > *garble_to_) answer.resize(*garble_to_);
    answers_.push_back(std::move(answer));
  }
  // Hands over the waiting answers and leaves the list empty, so no answer is delivered twice.
  std::vector<ByteMessage> take() override { return std::exchange(answers_, {}); }
  // Shared so that a test can keep reading the count after giving the port away.
  std::shared_ptr<int> posted = std::make_shared<int>(0);

 private:
  std::size_t* garble_to_;
  std::vector<ByteMessage> answers_;
};

// Jobs run inline and without decoders, inside the frame calls, so the times a test passes to
// frame() decide alone what has happened at each point.
struct Jobs : ::testing::Test {
  AnimationsWorkspace w{AnimationsRemote::run_inline(animations_runner(nullptr)), nullptr};
  core::MessageLog log;
  ui::testing::FakeHost host;

  // Returns 0 after recording the failure, since a helper with a return value cannot use ASSERT.
  std::uint64_t open(const ClipShape& shape, const std::string& name = "walk.glb") {
    auto id = open_clip_glb(w, name, "/c/" + name, clip_glb(shape), log);
    EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error());
    return id.ok() ? *id : 0;
  }
  void frame(double now) { animations_frame(w, now, log); }
  std::string last_line() const { return log.entries().empty() ? "" : log.entries().back().text; }
};

TEST_F(Jobs, ABurstOfEditsSendsOneJobAfterTheLast) {
  const std::uint64_t id = open({.nodes = bones(3), .animated = {0, 1, 2}});
  ClipEntry& clip = w.clips[0];
  frame(0.1);
  EXPECT_FALSE(clip.job.busy);
  core::AnimationOptimizeSettings settings;
  settings.collapse_constant = true;
  // An edit is dated by w.now, so it must be set before the settings change. The edit at 0.1
  // restarts the wait begun by the open: nothing is sent at 0.25, which is 0.15 later, but at 0.31
  // the job goes out.
  w.now = 0.1;
  set_clip_settings(w, id, settings);
  frame(0.25);
  EXPECT_FALSE(clip.job.busy) << "the edit moved the due time";
  frame(0.31);
  EXPECT_TRUE(clip.job.busy);
  // Posting clears due and sets busy, and in_flight keeps the settings the job was sent with.
  EXPECT_FALSE(clip.job.due);
  EXPECT_TRUE(w.remote.has_queued_jobs());
  ASSERT_TRUE(clip.in_flight);
  EXPECT_TRUE(clip.in_flight->settings.collapse_constant);
  frame(0.35);  // the inline remote runs the one job now
  EXPECT_FALSE(clip.job.busy);
  EXPECT_FALSE(w.remote.has_queued_jobs());
  ASSERT_TRUE(clip.result);
  EXPECT_TRUE(clip.result->run.settings.collapse_constant);
  EXPECT_EQ(clip.result->after_clips->size(), 1u);
  // rfind with position 0 compares only the start of the line, so the figures after the arrow are
  // left open.
  EXPECT_EQ(last_line().rfind("walk.glb: 1 animation(s), tracks 3→", 0), 0u) << last_line();
  frame(1);
  EXPECT_FALSE(w.remote.has_queued_jobs()) << "nothing more is due";
}

TEST_F(Jobs, StaleAndClosedClipRepliesDrop) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  frame(0.2);
  ASSERT_TRUE(w.clips[0].job.busy);
  w.now = 0.2;
  set_clip_settings(w, id, core::AnimationOptimizeSettings{});  // generation 2; job 1 is on its way
  // This frame brings the reply to generation 1, while the edit made at 0.2 is too recent to be
  // sent. That is why the clip is neither busy nor holding a result, yet still due.
  frame(0.21);
  EXPECT_FALSE(w.clips[0].job.busy) << "a stale reply still clears busy";
  EXPECT_FALSE(w.clips[0].result) << "but is not stored";
  EXPECT_TRUE(w.clips[0].job.due);
  frame(0.4);
  ASSERT_TRUE(w.clips[0].job.busy);
  // Closed while its job is still queued, so the reply arrives for an id that no longer exists.
  close_clip(w, id);
  frame(0.5);  // the reply finds no clip
  EXPECT_TRUE(w.clips.empty());
  EXPECT_FALSE(w.remote.has_queued_jobs());
}

TEST_F(Jobs, AFailureKeepsTheResult) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  frame(0.2);
  frame(0.3);
  ClipEntry& clip = w.clips[0];
  ASSERT_TRUE(clip.result);
  // A copy of the output, so the comparison at the end would notice a result changed in place.
  const auto kept = clip.result->output;
  // Set by hand as if a job were out, because the reply below goes straight to accept_clip_reply.
  // It carries the clip's current generation; with an older one it would be dropped as stale and
  // its error never stored.
  clip.job.busy = true;
  accept_clip_reply(w, OptimizedReply{id, clip.job.generation, core::fail("no animations in the file")});
  EXPECT_FALSE(clip.job.busy);
  EXPECT_EQ(clip.last_error, "no animations in the file");
  ASSERT_TRUE(clip.result);
  EXPECT_EQ(clip.result->output, kept);
}

TEST_F(Jobs, RigModelsLoadForTheResolvedRig) {
  // The mesh sits on bone0 and its skin names nodes 1 and 2, so this clip file can serve as its
  // own rig.
  const std::uint64_t id = open({.nodes = bones(3), .animated = {1, 2}, .mesh = true, .skin_joints = {1, 2}});
  // The rig job is already out at 0.05, before the optimise wait has passed.
  frame(0.05);
  const RigSource own{RigSource::Kind::Clip, id};
  ASSERT_TRUE(w.rig_models.count(own));
  EXPECT_EQ(w.rig_models[own].state, RigLoad::State::Loading);
  frame(0.1);  // the inline remote answers the rig job
  EXPECT_EQ(w.rig_models[own].state, RigLoad::State::Loaded);
  ASSERT_TRUE(w.rig_models[own].model);
  // Joints are given as node indices, in the order the skin lists them.
  EXPECT_EQ(w.rig_models[own].model->nodes.joints, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(w.clips[0].rig, std::optional<std::optional<RigSource>>(own));

  accept_clip_reply(w, RigLoadedReply{{RigSource::Kind::Model, 4}, core::fail("x")});
  EXPECT_FALSE(w.rig_models.count({RigSource::Kind::Model, 4})) << "a rig nobody waits for is dropped";
}

TEST_F(Jobs, OverBytesRepliesReadBackAndAGarbledOneFailsItsClip) {
  std::size_t garble_to = 0;
  auto port = std::make_unique<WorkerPort>(&garble_to);
  // Taken before the port is moved into the remote, after which the test has no other way to reach
  // the count.
  auto posted = port->posted;
  w.remote = AnimationsRemote::over_bytes(std::move(port), animations_byte_form(), animations_runner(nullptr));
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}, .mesh = true});
  frame(0.2);
  EXPECT_EQ(*posted, 1) << "the optimise job travels; the rig job stays here";
  frame(0.3);
  ClipEntry& clip = w.clips[0];
  ASSERT_TRUE(clip.result) << clip.last_error.value_or("");
  EXPECT_EQ(clip.result->after_clips->size(), 1u);
  // One track for each of the two animated nodes.
  EXPECT_EQ(clip.result->after_clips->at(0).tracks.size(), 2u);
  EXPECT_FALSE(clip.job.busy);

  garble_to = 5;  // the key reads, the rest does not
  w.now = 1;
  set_clip_settings(w, id, core::AnimationOptimizeSettings{});
  // The first frame posts the job and the second takes the shortened answer.
  frame(1.2);
  frame(1.3);
  // Because the key could still be read, the failure reaches the right clip and clears busy;
  // otherwise the clip would wait for ever.
  EXPECT_FALSE(clip.job.busy);
  EXPECT_EQ(clip.last_error, "the worker's answer did not read back");
}

TEST(ClipReplyBytes, RoundTripAndRefusals) {
  auto glb = clip_glb({.nodes = bones(2), .animated = {0, 1}});
  core::AnimationOptimizeSettings settings;
  settings.decimate = true;
  // The clip id and the generation differ, so a swap of the two in the byte form would show.
  OptimizeClipJob job{std::make_shared<const std::vector<std::uint8_t>>(glb),
                      std::make_shared<const core::AnimationOptimizeSettings>(settings), 7, 9, nullptr};
  auto back = decode_clip_job(encode_clip_job(job));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->clip_id, 7u);
  EXPECT_EQ(back->generation, 9u);
  EXPECT_EQ(*back->settings, settings);
  EXPECT_EQ(*back->clip, glb);
  EXPECT_FALSE(back->rig);

  ClipReply reply = run_animation_job(nullptr, ClipJob(job));
  const auto& optimized = std::get<OptimizedReply>(reply);
  ASSERT_TRUE(optimized.outcome.ok()) << optimized.outcome.error();
  const ByteMessage message = encode_clip_reply(optimized);
  auto read = decode_clip_reply(message);
  ASSERT_TRUE(read.ok());
  const auto& again = std::get<OptimizedReply>(*read);
  ASSERT_TRUE(again.outcome.ok()) << again.outcome.error();
  // Encoding the decoded reply again and comparing bytes covers the encoded fields at once,
  // without naming each of them here.
  EXPECT_EQ(encode_clip_reply(again), message) << "every figure survives the trip";
  // So do the names of the tracks the file could not hold, which a save answers with.
  auto with_left_out = std::make_shared<OptimizedClip>(**optimized.outcome);
  with_left_out->output.left_out = {"run: hip weights is left out — the meshes it morphs are stripped"};
  OptimizedReply reply_named{7, 9, std::shared_ptr<const OptimizedClip>(with_left_out)};
  auto named = decode_clip_reply(encode_clip_reply(reply_named));
  ASSERT_TRUE(named.ok() && std::get<OptimizedReply>(*named).outcome.ok());
  EXPECT_EQ((*std::get<OptimizedReply>(*named).outcome)->output.left_out, with_left_out->output.left_out);

  EXPECT_FALSE(decode_clip_reply(ByteMessage{0x80}).ok()) << "no key: nothing to fail";
  // Despite its name this is a well-formed message that carries a failure. Decoding it succeeds
  // and the error is found in the outcome, unlike the message above, which cannot be tied to a
  // clip and fails to decode.
  ByteMessage bad_status = encode_clip_reply(OptimizedReply{1, 2, core::fail("why")});
  auto failed = decode_clip_reply(bad_status);
  ASSERT_TRUE(failed.ok());
  EXPECT_EQ(std::get<OptimizedReply>(*failed).outcome.error(), "why");
}

TEST(ClipTexts, TrackErrorsAndLabels) {
  core::TrackReport rotation;
  rotation.path = core::parse_target_path("rotation");
  rotation.error = 0.25;
  core::TrackReport translation;
  translation.path = core::parse_target_path("translation");
  translation.error = 0.001;
  // Rotation errors are shown in degrees with three decimals, other errors with four decimals and
  // no unit.
  EXPECT_EQ(track_error_text(rotation), "0.250°");
  EXPECT_EQ(track_error_text(translation), "0.0010");
  for (core::TrackStatus gone : {core::TrackStatus::Dead, core::TrackStatus::Unassigned, core::TrackStatus::Removed}) {
    translation.status = gone;
    EXPECT_EQ(track_error_text(translation), "");
  }
  rotation.status = core::TrackStatus::Undecimated;
  rotation.quantized = true;
  rotation.fixed = true;
  // The parts come in a fixed order: the status text, then the quantized note, then the fixed
  // mark.
  EXPECT_EQ(track_outcome_label(rotation), "kept — no rig size to budget against, quantized · fixed");

  core::TrackReport a, b, c;
  // c leads with the largest bytes_before, 20. a and b tie at 10, and b, with 5 bytes left against
  // 1, comes before a. With the flag set, one track remains of the three.
  a.bytes_before = 10, a.bytes_after = 1;
  b.bytes_before = 10, b.bytes_after = 5, b.status = core::TrackStatus::Decimated;
  c.bytes_before = 20;
  const auto all = changed_tracks({a, b, c}, false);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].bytes_before, 20u);
  EXPECT_EQ(all[1].bytes_after, 5u);
  EXPECT_EQ(changed_tracks({a, b, c}, true).size(), 1u);

  core::AnimationGlbResult output;
  output.clip_count = 2;
  // The line shows 12 - 3 - 1 = 8 tracks after, taking away both the dead and the removed ones.
  output.tracks_before = 12;
  output.dead_tracks = 3;
  output.removed_tracks = 1;
  output.keys_before = 12345;
  output.keys_after = 999;
  output.file_bytes_before = 2048;
  output.bytes.resize(1000);
  // 0.125 lies exactly between two roundings, and the expected text rounds it up to 0.13.
  // Formatting that rounds ties to even would give 0.12.
  output.max_rotation_error = 0.125;
  output.root_name = "hips";
  EXPECT_EQ(clip_result_line("walk.glb", output),
            "walk.glb: 2 animation(s), tracks 12→8, keys 12,345→999, 2.0 KB→1000 B, err 0.13°, root hips");
}

// Constant tracks collapsed to one key stay in the file: the result line the log shows, the Tracks
// header and the file written give one count after Decimate, Quantize and Collapse.
TEST(ClipTexts, CollapsedTracksStayInTheTrackCount) {
  core::testing::BinBytes bin;
  // The order of these calls fixes the byte offsets in the JSON below: 12, 36, 36 and 48 bytes
  // start at 0, 12, 48 and 84 and add up to 132. A change to one array means changing the offsets
  // and lengths too.
  bin.f32({0, 0.5, 1});                           // accessor 0: key times
  bin.f32({0, 0, 0, 0, 1, 0, 0, 3, 0});           // accessor 1: a translation that moves
  bin.f32({2, 0, 0, 2, 0, 0, 2, 0, 0});           // accessor 2: one that keeps still
  bin.f32({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});  // accessor 3: a rotation that keeps still
  const std::string json =
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
      R"("nodes":[{"name":"hips","children":[1,2]},{"name":"arm"},{"name":"leg"}],)"
      R"("animations":[{"name":"walk","samplers":[{"input":0,"output":1},{"input":0,"output":2},)"
      R"({"input":0,"output":3}],"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}},)"
      R"({"sampler":1,"target":{"node":1,"path":"translation"}},{"sampler":2,"target":{"node":2,"path":"rotation"}}]}],)"
      R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"SCALAR","min":[0],"max":[1]},)"
      R"({"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},)"
      R"({"bufferView":2,"componentType":5126,"count":3,"type":"VEC3"},)"
      R"({"bufferView":3,"componentType":5126,"count":3,"type":"VEC4"}],)"
      R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":12},{"buffer":0,"byteOffset":12,"byteLength":36},)"
      R"({"buffer":0,"byteOffset":48,"byteLength":36},{"buffer":0,"byteOffset":84,"byteLength":48}],)"
      R"("buffers":[{"byteLength":132}]})";
  core::AnimationOptimizeSettings settings;
  settings.decimate = true;
  settings.quantize_rotations = true;
  settings.collapse_constant = true;
  auto out = core::optimize_animation_glb(core::testing::make_glb(json, bin.bytes), std::nullopt, settings);
  ASSERT_TRUE(out.ok()) << out.error();
  // The still tracks of arm and leg are the two collapsed; the moving one of hips is not.
  ASSERT_EQ(out->collapsed_tracks, 2u);
  ASSERT_EQ(out->clip_reports.size(), 1u);
  const core::ClipReport& walk = out->clip_reports[0];
  // Reads the count back from the written file's own JSON, so the report is checked against what
  // was really stored and not against itself.
  const nlohmann::json written = nlohmann::json::parse(core::testing::glb_json_text(out->bytes));
  const std::size_t in_file = written["animations"][0]["channels"].size();
  EXPECT_EQ(in_file, 3u);
  EXPECT_EQ(walk.tracks_after, in_file);
  const std::string header = tracks_summary(walk, false);
  EXPECT_TRUE(header.starts_with("Tracks · walk — 3 → 3 tracks, ")) << header;
  const std::string line = clip_result_line("walk.glb", *out);
  EXPECT_TRUE(line.starts_with("walk.glb: 1 animation(s), tracks 3→3, ")) << line;
}

TEST_F(Jobs, SaveAnswers) {
  // Three bytes of value 7, which gives the "3 B" in the saved line; the 2048 passed below gives
  // its "2.0 KB".
  const SharedBytes bytes = std::make_shared<const std::vector<std::uint8_t>>(3, 7);
  w.pending = pending_op::AwaitingSave{"walk.glb", bytes, 5, 2048};
  on_clip_save_reply(w, 6, std::filesystem::path("/out/x.glb"), host, log);
  EXPECT_TRUE(std::holds_alternative<pending_op::AwaitingSave>(w.pending)) << "another request's answer";
  on_clip_save_reply(w, 5, std::nullopt, host, log);
  EXPECT_TRUE(std::holds_alternative<pending_op::Idle>(w.pending));
  EXPECT_EQ(host.fs.writes, 0);
  EXPECT_TRUE(log.entries().empty()) << "a cancelled save logs nothing";
  // Set up again because the cancelled answer put the workspace back to Idle.
  w.pending = pending_op::AwaitingSave{"walk.glb", bytes, 5, 2048};
  on_clip_save_reply(w, 5, std::filesystem::path("/out/x.glb"), host, log);
  EXPECT_EQ(last_line(), "Saved walk.glb → /out/x.glb  2.0 KB → 3 B");
  EXPECT_EQ(host.fs.files.at("/out/x.glb"), *bytes);
}

TEST_F(Jobs, ABindPoseClipOfTheRigIsAskedForAndWritten) {
  save_bind_pose_clip(w, host);
  // This message goes to the workspace's own log_lines, since save_bind_pose_clip is not given the
  // log.
  ASSERT_EQ(w.log_lines.size(), 1u);
  EXPECT_EQ(w.log_lines[0].text, "no rig — open the character’s .glb, or a clip file that carries its mesh");
  EXPECT_EQ(w.log_lines[0].level, core::LogLevel::Error);
  w.log_lines.clear();

  open({.nodes = bones(3), .animated = {1, 2}, .mesh = true, .skin_joints = {1, 2}}, "hero.glb");
  // A waiting operation blocks the request, so no dialog opens until pending is Idle again.
  // Otherwise the new request would replace the one in progress.
  w.pending = pending_op::ExportRequested{};
  save_bind_pose_clip(w, host);
  EXPECT_TRUE(host.requests.empty()) << "another operation waits";
  w.pending = pending_op::Idle{};
  save_bind_pose_clip(w, host);
  ASSERT_EQ(host.requests.size(), 1u);
  const auto* ask = std::get_if<dialog::SaveFile>(&host.requests[0]);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->title, "Export");
  EXPECT_EQ(ask->file_name, "hero_bind_pose.glb");
  EXPECT_EQ(ask->filters, glb_file_filter());
  EXPECT_EQ(ask->id, (std::uint64_t{1} << 42) + 1);
  ASSERT_TRUE(std::holds_alternative<pending_op::AwaitingBindPoseSave>(w.pending));
  // The answer must carry the id of the request, as on_clip_save_reply ignores other ids.
  on_clip_save_reply(w, ask->id, std::filesystem::path("/out/hero_bind_pose.glb"), host, log);
  const auto& written = host.fs.files.at("/out/hero_bind_pose.glb");
  EXPECT_EQ(last_line(), "Saved a bind-pose clip of hero.glb → /out/hero_bind_pose.glb  (" +
                             format_size_or_dash(written.size()) + ")");
}

TEST_F(Jobs, AskingForClipsToImportRecordsTheRequest) {
  ask_import_clips(w, host);
  ASSERT_EQ(host.requests.size(), 1u);
  const auto* ask = std::get_if<dialog::PickFiles>(&host.requests[0]);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->title, "Import clips");
  // The id is kept so that the dialog's later answer can be matched to this request.
  EXPECT_EQ(w.import_request, ask->id);
  // The function gives the text before the last dot, not a position: hero.v2.glb loses only .glb,
  // and a name without a dot comes back whole.
  EXPECT_EQ(find_extension_dot("hero.v2.glb"), "hero.v2");
  EXPECT_EQ(find_extension_dot("hero"), "hero");
}

}  // namespace
}  // namespace vantolin::ui

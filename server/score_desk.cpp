// The score server's requests, answered the same whatever HTTP layer carries them.
//
// Submissions from every connection go to the writer threads (one, or a few for a store that
// overlaps commits), each of which keeps all that are waiting in one transaction: a store
// commits many as quickly as one, and each reply still holds the table as it stood when its
// submission was kept. No connection's thread waits meanwhile.
#include "score_desk.h"

#include <chrono>
#include <future>
#include <map>

namespace zintaro::server {

namespace {

constexpr size_t kLargestBatch = 512;
constexpr const char* kUnavailable = "score table unavailable";

DeskReply Refusal(int status, std::string reason) { return {status, std::move(reason), ""}; }

DeskReply Fetched(const QueryVerdict& verdict, std::string reply) {
  return {200, std::move(reply), "fetch game=" + verdict.query.game};
}

int64_t SecondsSince1970() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ScoreDesk::ScoreDesk(ScoreStore& storeValue, ServiceSettings settingsValue, int ratePerMinute)
    : store(storeValue),
      settings(std::move(settingsValue)),
      allowances(store.OpenAllowances(ratePerMinute)),
      cache(store) {
  store.Watch(&cache);
  for (int i = 0; i < store.Writers(); ++i) writers.emplace_back([this] { Write(); });
}

ScoreDesk::~ScoreDesk() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  queued.notify_all();
  for (std::thread& writer : writers) writer.join();
  store.Watch(nullptr);
}

DeskReply ScoreDesk::Answer(const std::string& client, const QueryParams& params) {
  std::promise<DeskReply> answer;
  std::future<DeskReply> answered = answer.get_future();
  const auto done = [&answer](DeskReply reply) { answer.set_value(std::move(reply)); };
  if (!AnswerSoon(client, params, done)) {
    const QueryVerdict verdict = ReadQuery(params, settings);
    const std::shared_ptr<const std::string> reply = cache.Reply(verdict.query.game);
    if (!reply) {
      ++storeErrors;
      return Refusal(503, kUnavailable);
    }
    return Fetched(verdict, *reply);
  }
  return answered.get();
}

bool ScoreDesk::AnswerSoon(const std::string& client, const QueryParams& params, DeskDone done) {
  if (IsSubmission(params)) {
    // Refused submissions wait for the writer too: they count against the address's allowance,
    // so the check value cannot be guessed at speed.
    Queue({client, ReadQuery(params, settings), std::move(done)});
    return true;
  }
  const QueryVerdict verdict = ReadQuery(params, settings);
  if (verdict.status != 200) {
    done(Refusal(verdict.status, verdict.reason));
    return true;
  }
  std::string reply;
  if (!cache.CopyReady(verdict.query.game, reply)) return false;
  done(Fetched(verdict, std::move(reply)));
  return true;
}

void ScoreDesk::Queue(Pending submission) {
  std::lock_guard lock(mutex);
  pending.push_back(std::move(submission));
  queued.notify_one();
}

bool ScoreDesk::Healthy() {
  const bool answers = store.Answers();
  if (!answers) ++storeErrors;
  return answers;
}

void ScoreDesk::Write() {
  std::unique_lock lock(mutex);
  for (;;) {
    queued.wait(lock, [this] { return stopping || !pending.empty(); });
    if (pending.empty()) return;  // stopping, with every submission answered
    std::deque<Pending> batch;
    while (!pending.empty() && batch.size() < kLargestBatch) {
      batch.push_back(std::move(pending.front()));
      pending.pop_front();
    }
    lock.unlock();
    WriteBatch(batch);
    lock.lock();
  }
}

void ScoreDesk::WriteBatch(std::deque<Pending>& batch) {
  std::vector<DeskReply> replies(batch.size());
  // Each address asks once for all its submissions; the earliest get what is granted.
  std::map<std::string, int> wanted;
  for (const Pending& item : batch) ++wanted[item.client];
  const AllowanceWants wants(wanted.begin(), wanted.end());
  const std::optional<std::vector<int>> granted = allowances->Take(wants);
  if (!granted) ++storeErrors;
  if (granted) {
    for (size_t i = 0; i < wants.size(); ++i) wanted[wants[i].first] = (*granted)[i];
  }

  std::vector<Submission> submissions;
  std::vector<size_t> kept;  // the batch's index of each submission
  const int64_t now = SecondsSince1970();
  for (size_t i = 0; i < batch.size(); ++i) {
    const QueryVerdict& verdict = batch[i].verdict;
    int& left = wanted[batch[i].client];
    if (!granted) {
      replies[i] = Refusal(503, kUnavailable);
    } else if (left <= 0) {
      replies[i] = Refusal(429, "too many submissions");
    } else if (--left, verdict.status != 200) {
      replies[i] = Refusal(verdict.status, verdict.reason);
    } else {
      const ScoreQuery& query = verdict.query;
      submissions.push_back({query.game, query.name, query.score, now});
      kept.push_back(i);
    }
  }

  if (!submissions.empty()) {
    const uint64_t mark = cache.Mark();
    const std::optional<GameTables> tables = store.SubmitAll(submissions);
    if (tables) {
      cache.Kept(*tables, mark);
    } else {
      ++storeErrors;
    }
    std::map<std::string, std::string, std::less<>> bodies;
    if (tables) {
      for (const auto& [game, table] : *tables) bodies[game] = FormatReply(table);
    }
    for (size_t k = 0; k < kept.size(); ++k) {
      const Submission& submission = submissions[k];
      DeskReply& reply = replies[kept[k]];
      if (!tables) {
        reply = Refusal(503, kUnavailable);
        continue;
      }
      reply.body = bodies[submission.game];
      reply.note = "submit game=" + submission.game + " name=" + submission.name +
                   " score=" + std::to_string(submission.score);
    }
  }

  for (size_t i = 0; i < batch.size(); ++i) batch[i].done(std::move(replies[i]));
}

}  // namespace zintaro::server

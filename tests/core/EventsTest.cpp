/*
 * Checks the ways objects notify each other. EventQueue delivers named events to global listeners,
 * either at once with Send or collected with Post until Dispatch. Environment keeps services by
 * name, passes messages between them and tells its listeners about it. EventProducer and
 * EventHandler do the same for one event type, with listener objects and with plain functions.
 * Much of the file is about what happens when handlers add or remove receivers during a delivery,
 * so the helpers write every call into a log whose order is then compared.
 */
#include "framework/Debug.h"
#include "framework/Environment.h"
#include "framework/EventQueue.h"
#include "framework/Events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Nuvo;

namespace {

// A global listener that records "name:id" and can run an action from its handler.
struct Recorder : IGlobalEventListener {
    // Keeps a reference to the log, so the vector has to outlive the recorder. Several recorders
    // share one log, which makes the order between them visible.
    Recorder(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void HandleGlobalEvent(const GlobalEvent& e) override {
        // The text is added after a slash only when there is one, as in "1:4/t". The entry is
        // written before the action runs, so it is in the log whatever the action changes.
        log.push_back(name + ":" + std::to_string(e.id) + (e.text.empty() ? "" : "/" + e.text));
        if (action) action(e);
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void(const GlobalEvent&)> action;
};

} // namespace

TEST(EventQueue, RegistrationIdsAndLookup) {
    EventQueue q;
    // Ids 1 and 2 belong to the queue's own two events.
    EXPECT_EQ(q.GetEventId("Queue.AddListener"), 1);
    EXPECT_EQ(q.GetEventId("Queue.RemoveListener"), 2);
    int a = q.RegisterEvent("A");
    EXPECT_EQ(a, 3);
    // Registering a known name again returns the same id and does not create a second event.
    EXPECT_EQ(q.RegisterEvent("A"), a);
    EXPECT_EQ(q.GetEventId("missing"), -1);
    q.UnregisterEvent(a);
    EXPECT_EQ(q.GetEventId("A"), -1);
    EXPECT_EQ(q.RegisterEvent("A"), 4); // a new id after unregistering
    // A queue reports names that are still registered when it is destroyed, so the tests
    // unregister what they added.
    q.UnregisterEvent(4);
}

TEST(EventQueue, UnknownNamesAreIgnoredAndOnlyTheTextPostReports) {
    EventQueue q;
    std::vector<std::string> log;
    Recorder r("r", log);
    q.AddListener(&r);
    DebugCapture capture;
    q.Post("Nope", 1, 2, 3, 4);
    q.Post("Nope", GlobalEvent{});
    q.Send("Nope", "text");
    EXPECT_TRUE(capture.Lines().empty());
    // The two events in the expected message are the queue's own, as this test registers none.
    q.Post("Nope", std::string("text"));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "Event Nope not found (2 Events registered)\n");
    q.Dispatch();
    EXPECT_TRUE(log.empty());
    q.RemoveListener(&r);
}

// One dispatch hands all waiting events to the first listener, then all of them to the second.
// With ids 3 and 4 the log reads 1:3, 1:4/t, 2:3, 2:4/t.
TEST(EventQueue, DispatchIsListenerMajorAndCarriesParameters) {
    EventQueue q;
    int a = q.RegisterEvent("A"), b = q.RegisterEvent("B");
    std::vector<std::string> log;
    Recorder first("1", log), second("2", log);
    q.AddListener(&first);
    q.AddListener(&second);
    q.AddListener(&first); // ignored
    GlobalEvent seen;
    first.action = [&](const GlobalEvent& e) {
        // Copied, because the check happens after the dispatch.
        if (e.id == b) seen = e;
    };
    q.Post("A");
    GlobalEvent withParams;
    withParams.text = "t";
    withParams.p2 = 7;
    withParams.params["k"] = "v";
    // The event carries no id of its own; the queue fills it in from the name, as the log shows.
    q.Post("B", withParams);
    q.Dispatch();
    std::vector<std::string> expected = {"1:" + std::to_string(a), "1:" + std::to_string(b) + "/t",
                                         "2:" + std::to_string(a), "2:" + std::to_string(b) + "/t"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(seen.p2, 7);
    EXPECT_EQ(seen.params.at("k"), "v");
    log.clear();
    q.Dispatch(); // the queue is empty now
    EXPECT_TRUE(log.empty());
    q.UnregisterEvent(a);
    q.UnregisterEvent(b);
}

TEST(EventQueue, ChangesDuringDispatch) {
    EventQueue q;
    int a = q.RegisterEvent("A");
    std::vector<std::string> log;
    Recorder first("1", log), second("2", log), late("L", log);
    q.AddListener(&first);
    q.AddListener(&second);
    // The first listener, on its first event: adds a listener, removes the second, posts an event.
    bool once = true;
    // The flag limits the changes to the first event. Without it the second event would post
    // another "later", and so would each following dispatch.
    first.action = [&](const GlobalEvent&) {
        if (!once) return;
        once = false;
        q.AddListener(&late);
        q.RemoveListener(&second);
        q.Post("A", std::string("later"));
    };
    q.Post("A");
    q.Post("A");
    q.Dispatch();
    std::string id = std::to_string(a);
    // second was removed before its turn; late receives nothing of this dispatch; the event posted
    // from the handler waits for the next dispatch.
    EXPECT_EQ(log, (std::vector<std::string>{"1:" + id, "1:" + id}));
    log.clear();
    // The posted event now reaches the listener that was added during the previous dispatch, and
    // the removed one stays silent.
    q.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"1:" + id + "/later", "L:" + id + "/later"}));
    q.RemoveListener(&first);
    q.RemoveListener(&late);
    q.UnregisterEvent(a);
}

TEST(EventQueue, ListenerRemovingItselfStopsReceivingAtOnce) {
    EventQueue q;
    int a = q.RegisterEvent("A");
    std::vector<std::string> log;
    Recorder self("S", log), other("O", log);
    q.AddListener(&self);
    q.AddListener(&other);
    // Two more events are waiting when this runs for the first time, and they must not reach the
    // listener any more.
    self.action = [&](const GlobalEvent&) { q.RemoveListener(&self); };
    q.Post("A");
    q.Post("A");
    q.Post("A");
    q.Dispatch();
    EXPECT_EQ(log.size(), 4u); // S once, O three times
    EXPECT_EQ(log[0], "S:" + std::to_string(a));
    log.clear();
    q.Post("A");
    q.Dispatch();
    EXPECT_EQ(log, std::vector<std::string>{"O:" + std::to_string(a)});
    q.RemoveListener(&other);
    q.UnregisterEvent(a);
}

TEST(EventQueue, OwnEventsAddAndRemoveListenersAndSendIsImmediate) {
    EventQueue q;
    int a = q.RegisterEvent("A");
    std::vector<std::string> log;
    Recorder r("r", log);
    // The pointer travels as an integer, so it is first cast to the interface type the queue works
    // with. A cast straight from Recorder would give a wrong address if the interface did not lie
    // at the start of the object.
    q.Post("Queue.AddListener", reinterpret_cast<intptr_t>(static_cast<IGlobalEventListener*>(&r)));
    q.Dispatch(); // r is added at the end of this dispatch
    // Needs no Dispatch: the listener has been called by the time Send returns.
    q.Send("A", "now");
    EXPECT_EQ(log, std::vector<std::string>{"r:" + std::to_string(a) + "/now"});
    q.Post("Queue.RemoveListener", reinterpret_cast<intptr_t>(static_cast<IGlobalEventListener*>(&r)));
    q.Dispatch();
    log.clear();
    q.Send("A", "gone");
    EXPECT_TRUE(log.empty());
    q.UnregisterEvent(a);
}

TEST(EventQueue, DestructionReportsNamesLeftRegistered) {
    DebugCapture capture;
    {
        // The inner block destroys the queue while the capture is still active. Its own two events
        // are not counted, so the report says 2 and not 4.
        EventQueue q;
        q.RegisterEvent("Left.One");
        q.RegisterEvent("Left.Two");
    }
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"EventQueue 2 Events not unregistered!\n",
                                                         "Event Left.One\n", "Event Left.Two\n"}));
}

namespace {

// Logs each call it gets from the environment under its own name, so that the order across several
// services can be compared.
struct TestService : Service {
    explicit TestService(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    bool HandleNotification(const std::string& message, IService*) override {
        log.push_back(name + " got " + message);
        // This result comes back to the sender as the return value of Notify or NotifyService.
        return true;
    }
    void OnServiceAdded(const std::string& n, IService*) override { log.push_back(name + " added " + n); }
    void OnServiceRemoved(const std::string& n, IService*) override { log.push_back(name + " removed " + n); }
    void OnRegistered() override { log.push_back(name + " registered"); }
    void OnUnregistered() override { log.push_back(name + " unregistered"); }
    void SetEnvironment(IEnvironment* env) override {
        log.push_back(name + (env ? " env" : " no env"));
        // The base class has to get the pointer as well, since Notify works through the
        // environment.
        Service::SetEnvironment(env);
    }
    std::string name;
    std::vector<std::string>& log;
};

// Environment listeners are a function and an object pointer, and the two together identify one.
// In these tests code 1 is a service added, 2 one removed and 3 a message passed on.
struct EnvListenerLog {
    std::vector<std::string> calls;
    static void Callback(void* object, int code, const std::string& name, const std::string& text,
                         IService*) {
        static_cast<EnvListenerLog*>(object)->calls.push_back(std::to_string(code) + " " + name + " " + text);
    }
};

} // namespace

TEST(Environment, RegistrationOrderAndDuplicates) {
    Environment env;
    std::vector<std::string> log;
    TestService a("a", log), b("b", log), dup("dup", log);
    EnvListenerLog listener;
    env.AddListener(&listener, &EnvListenerLog::Callback);
    env.AddListener(&listener, &EnvListenerLog::Callback); // same pair once

    env.SetService("B", &b);
    env.SetService("A", &a);
    // A service gets its environment before it is told that it is registered, and the others hear
    // of it only then. It gets no "added" call for itself, and b, the first one, causes none at
    // all.
    EXPECT_EQ(log, (std::vector<std::string>{"b env", "b registered", "a env", "a registered", "b added A"}));
    EXPECT_EQ(env.GetService("A"), &a);
    EXPECT_EQ(env.GetServiceName(&b), "B");
    EXPECT_EQ(env.GetServiceName(&dup), "");
    EXPECT_EQ(env.GetService("Z"), nullptr);

    log.clear();
    DebugCapture capture;
    EXPECT_FALSE(env.SetService("A", &dup));
    EXPECT_EQ(capture.Lines(),
              std::vector<std::string>{"IEnvironment::SetService Service A already registered!\n"});
    EXPECT_TRUE(log.empty()); // the second object never receives its environment
    EXPECT_EQ(env.GetService("A"), &a);

    env.RemoveService("A");
    // Removal runs the other way round: the service is told while it still has its environment,
    // then loses it, then the others are told.
    EXPECT_EQ(log, (std::vector<std::string>{"a unregistered", "a no env", "b removed A"}));
    env.RemoveService("A"); // nothing happens
    env.RemoveService("B");
    // The text is empty for adding and removing, hence the blank at the end of each entry. The
    // refused duplicate and the second removal of A leave no entry.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"1 B ", "1 A ", "2 A ", "2 B "}));
}

TEST(Environment, Notifications) {
    Environment env;
    std::vector<std::string> log;
    TestService target("t", log), sender("s", log), stranger("x", log);
    env.SetService("Target", &target);
    env.SetService("Sender", &sender);
    EnvListenerLog listener;
    // Added after both services, so their registration is not in the list.
    env.AddListener(&listener, &EnvListenerLog::Callback);
    log.clear();

    EXPECT_TRUE(sender.Notify("Target", "Hello"));
    EXPECT_TRUE(env.NotifyService("Target", "Hi", &stranger));
    // The receiver sees the sender's registered name and a dot before the message. A sender that
    // is not registered has an empty name, which leaves ".Hi". The environment's listeners get the
    // message without this prefix.
    EXPECT_EQ(log, (std::vector<std::string>{"t got Sender.Hello", "t got .Hi"}));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"3 Target Hello", "3 Target Hi"}));

    DebugCapture capture;
    EXPECT_FALSE(env.NotifyService("Nobody", "Hi", &sender));
    EXPECT_EQ(capture.Lines(),
              std::vector<std::string>{"IEnvironment::NotifyService Service Nobody unknown!\n"});
    EXPECT_FALSE(stranger.Notify("Target", "x")); // not registered: no environment

    env.RemoveListener(&listener, &EnvListenerLog::Callback);
    env.RemoveService("Target");
    env.RemoveService("Sender");
    // Still the two delivered messages: the failed ones were not reported, and the listener was
    // gone before the services were removed.
    EXPECT_EQ(listener.calls.size(), 2u);
}

TEST(Environment, ProcessWideInstanceIsShared) {
    EXPECT_EQ(&Environment::Instance(), &GetEnvironment());
    EXPECT_EQ(&EventQueue::Instance(), &EventQueue::Instance());
}

namespace {

struct Ev {
    int value = 0;
};

// Returns true for the one value in stopAt. The default of -1 matches none of the values sent
// here.
struct TestListener : EventListener<Ev> {
    std::vector<int> handled;
    int stopAt = -1;
    std::function<void()> action;
    bool HandleEvent(const Ev& e) override {
        handled.push_back(e.value);
        if (action) action();
        return e.value == stopAt;
    }
};

} // namespace

TEST(EventProducer, SendReportsAnyTrueAndCallsEveryone) {
    EventProducer<Ev> p;
    TestListener a, b;
    a.stopAt = 1;
    p.AddListener(&a);
    p.AddListener(&b);
    p.AddListener(&a);
    EXPECT_EQ(p.ListenerCount(), 2u);
    // The first listener returns true for 1, yet the second is still called. Send only combines
    // the results.
    EXPECT_TRUE(p.Send({1}));
    EXPECT_FALSE(p.Send({2}));
    EXPECT_EQ(a.handled, (std::vector<int>{1, 2}));
    EXPECT_EQ(b.handled, (std::vector<int>{1, 2}));
}

TEST(EventProducer, ChangesDuringSendApplyAfterIt) {
    EventProducer<Ev> p;
    TestListener a, b, c;
    p.AddListener(&a);
    p.AddListener(&b);
    // Removing takes effect at once for a listener whose turn has not come, while an added one
    // waits for the next send.
    a.action = [&] {
        p.RemoveListener(&b);
        p.AddListener(&c);
    };
    p.Send({1});
    EXPECT_TRUE(b.handled.empty()); // removed before its turn
    EXPECT_TRUE(c.handled.empty()); // added during the send
    EXPECT_FALSE(p.HasListener(&b));
    EXPECT_TRUE(p.HasListener(&c));
    // The first listener empties the list while c is still to come, so the send ends there.
    a.action = [&] { p.RemoveAllListeners(); };
    p.Send({2});
    EXPECT_TRUE(c.handled.empty()); // the loop stopped
    EXPECT_EQ(p.ListenerCount(), 0u);
}

// Posted events end up in a queue of the listener's own. Handling stops after the event that
// returned true: 2 is used up, 3 stays and needs another ProcessQueue.
TEST(EventProducer, PostQueuesAndProcessQueueStopsAfterTrue) {
    EventProducer<Ev> p;
    TestListener a;
    a.stopAt = 2;
    p.AddListener(&a);
    p.Post({1});
    p.Post({2});
    p.Post({3});
    EXPECT_TRUE(a.handled.empty());
    p.DeliverQueued();
    EXPECT_EQ(a.handled, (std::vector<int>{1, 2}));
    EXPECT_EQ(a.QueuedCount(), 1u);
    a.ProcessQueue();
    EXPECT_EQ(a.handled, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a.QueuedCount(), 0u);
}

namespace {
// The handlers are plain functions and cannot capture anything, so the log and the handler object
// they change are reached through these globals.
std::vector<std::string> g_calls;
EventHandler<Ev>* g_handler = nullptr;
// The addresses serve as user pointers and tell registrations of the same function apart. The
// arrays are not const because the user pointer is a plain void*.
char kA[] = "a", kB[] = "b", kC[] = "c";
void HandlerA(void* user, const Ev* e) {
    g_calls.push_back(std::string(static_cast<const char*>(user)) + std::to_string(e->value));
}
void HandlerRemovesOthers(void* user, const Ev* e) {
    HandlerA(user, e);
    // Runs again for each event, so later calls remove a pair that is gone and add one that is
    // already there. Neither has an effect: c appears once in the log for event 3.
    g_handler->RemoveHandler(kB, &HandlerA);
    g_handler->AddHandler(&HandlerA, kC);
}
} // namespace

TEST(EventHandler, QueueSendAndPendingChanges) {
    EventHandler<Ev> h;
    // Must be set before the first event, as HandlerRemovesOthers uses it.
    g_handler = &h;
    g_calls.clear();
    h.AddHandler(&HandlerRemovesOthers, kA);
    h.AddHandler(kB, &HandlerA);
    h.AddHandler(&HandlerA, kB); // the same pair in the other argument order
    EXPECT_EQ(h.HandlerCount(), 2u);
    h.QueueEvent({1});
    h.QueueEvent({2});
    EXPECT_TRUE(g_calls.empty());
    h.ProcessQueue();
    // b, removed during the first event, never runs; c, added then, joins when the outermost
    // delivery ends.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a1", "a2"}));
    g_calls.clear();
    h.SendEvent({3});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a3", "c3"}));
    h.RemoveAllHandlers();
    h.Send({4});
    EXPECT_EQ(h.HandlerCount(), 0u);
    EXPECT_EQ(h.QueuedCount(), 0u);
}

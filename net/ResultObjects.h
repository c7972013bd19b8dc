#pragma once
// Replies that hand more than one value to the screens wrap them in one of these and post
// it as the notification's object. The handler holds the only reference and releases it
// after the post; an observer that wants to keep one retains it.
#include <cstdint>

#include "engine/NotificationCenter.h"
#include "engine/Ref.h"

// Answer to committing a task (20347).
class TaskResult : public engine::Ref {
public:
    int getTaskId() const { return taskId_; }
    void setTaskId(int v) { taskId_ = v; }
    int getResult() const { return result_; }   // 0 = committed
    void setResult(int v) { result_ = v; }

private:
    int32_t taskId_ = 0;
    int32_t result_ = 0;
};

// Answer to asking for a player's details (20261).
class FriendDetail : public engine::Ref {
public:
    int getType() const { return type_; }       // 0 friends, 1 requests, 2 recommended, 3 found by name
    void setType(int v) { type_ = v; }
    int getResult() const { return result_; }   // 0 = success
    void setResult(int v) { result_ = v; }
    int getId() const { return id_; }           // the player's user id
    void setId(int v) { id_ = v; }

private:
    int32_t type_ = 0;
    int32_t result_ = 0;
    int32_t id_ = 0;
};

// Answer to an item synthesis (20381).
class SynthesisResult : public engine::Ref {
public:
    int32_t value = 0;
    int32_t result = 0;   // 0 = success; others pick the screen's warning
};

// Answer to a star-reward exchange (20421).
class ExchangeResult : public engine::Ref {
public:
    int32_t firstValue = 0;
    int32_t secondValue = 0;
    int32_t result = 0;   // 0 = success
};

// Answer to pacifying the lucky cats (20547).
class PacifyResult : public engine::Ref {
public:
    int32_t reason = 0;
    int32_t result = 0;   // 0 = success
};

// A lucky cat added or changed (20543, 20544).
class PacifyData : public engine::Ref {
public:
    int32_t catId = 0;
    int64_t value = 0;
};

// An item or a pet gained, for the acquired-item notices (20183, 20186, 20123).
class ItemAddObject : public engine::Ref {
public:
    int32_t count = 0;   // amount gained
    int32_t id = 0;      // item.csv or pet.csv id
};

// Builds a fresh T, lets fill set its fields, posts it under name and then drops the
// handler's reference, so an object nobody retained is gone when this returns.
template <class T, class Fill>
void postResultObject(const char* name, Fill&& fill) {
    T* object = new T();
    fill(*object);
    engine::NotificationCenter::instance().post(name, object);
    object->release();
}

#pragma once
// The camera rig: virtual cameras (follow, offset, damping, look-at, field of view), the
// rendering camera and the brain that puts the one onto the other each frame.
//
//   GameObject& camObj = scene.createObject("Main Camera");
//   camObj.addComponent<pf::Camera>();
//   camObj.addComponent<pf::CameraBrain>();
//   auto& vc = scene.createObject("CM vcam").addComponent<pf::VirtualCamera>();
//   vc.follow = target.ref();
//   vc.followOffset = {0, 5, -16};  // behind and above a crowd running along +z
#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"

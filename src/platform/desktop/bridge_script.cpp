#include "platform/desktop/bridge_script.hpp"

namespace tovren::desktop {

// `window.__TOVREN_INTERNALS__` holds exactly invoke, listen, unlisten, version and ready.
// Every call is an XHR to our own origin, so a reload cancels the calls still pending and their
// replies can never reach the next page. `listen` settles once the launcher holds the
// registration (or refuses it). Events arrive through a hook under a registered
// symbol, which is not one of the object's operations; the hook drops batches meant for an
// earlier page load.
const std::string_view bridge_script = R"JS((function () {
  'use strict';
  if (window.top !== window || location.origin !== 'tovren://localhost') return;
  if (Object.prototype.hasOwnProperty.call(window, '__TOVREN_INTERNALS__')) return;
  var words = crypto.getRandomValues(new Uint32Array(4));
  var token = Array.prototype.map.call(words, function (w) { return ('0000000' + w.toString(16)).slice(-8); }).join('');
  var endpoint = 'tovren://localhost/__tovren_ipc__/';
  function call(operation, payload) {
    return new Promise(function (resolve, reject) {
      var xhr = new XMLHttpRequest();
      xhr.open('POST', endpoint + operation);
      xhr.setRequestHeader('X-Tovren-Page', token);
      xhr.setRequestHeader('X-Tovren-Payload', encodeURIComponent(JSON.stringify(payload === undefined ? null : payload)));
      xhr.onload = function () {
        var envelope;
        try { envelope = JSON.parse(xhr.responseText); } catch (e) { reject('Malformed reply from the launcher'); return; }
        if (envelope.ok) resolve(envelope.result); else reject(envelope.error);
      };
      xhr.onerror = function () { reject('The launcher did not answer ' + operation); };
      xhr.send();
    });
  }
  var handlers = new Map();
  var nextId = 1;
  var internals = {
    invoke: function (name, args) { return call('invoke', { name: String(name), args: args === undefined ? {} : args }); },
    listen: function (event, handler) {
      var id = nextId++;
      handlers.set(id, { event: String(event), handler: handler });
      return call('listen', { event: String(event), id: id }).then(
        function () { return id; },
        function (error) {
          handlers.delete(id);
          throw error;
        });
    },
    unlisten: function (id) {
      handlers.delete(id);
      return call('unlisten', { id: id });
    },
    version: function () { return call('version', null); },
    ready: function () { return call('ready', null); },
  };
  Object.defineProperty(internals, Symbol.for('tovren.deliver'), {
    value: function (pageToken, batch) {
      if (pageToken !== token) return;
      batch.forEach(function (item) {
        var event = item[0];
        var payload;
        try { payload = JSON.parse(item[1]); } catch (e) { console.error('Malformed payload of ' + event); return; }
        handlers.forEach(function (entry, id) {
          if (entry.event !== event) return;
          try { entry.handler({ event: event, id: id, payload: payload }); } catch (e) { console.error(e); }
        });
      });
    },
  });
  Object.freeze(internals);
  Object.defineProperty(window, '__TOVREN_INTERNALS__', { value: internals, enumerable: false, configurable: false, writable: false });
})();
)JS";

}  // namespace tovren::desktop

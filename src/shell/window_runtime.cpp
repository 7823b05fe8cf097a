#include "shell/window_runtime.h"

namespace veldra::shell {

// Messages and replies travel as JSON text: handing objects to WebKit as JS values would
// reorder their keys. A reply is {"ok":true,"value":…} or {"ok":false,"error":{"code":…,
// "message":…}}; a failed call rejects with that error object.
const char* const kWindowRuntimeScript = R"JS((() => {
  'use strict';
  if (window.__veldra || !window.webkit || !window.webkit.messageHandlers.veldra) return;
  const channel = window.webkit.messageHandlers.veldra;
  const post = (message) =>
    channel.postMessage(JSON.stringify(message)).then((text) => {
      const reply = JSON.parse(text);
      if (reply.ok) return reply.value;
      return Promise.reject(reply.error);
    });
  const listeners = new Map();
  const dropHandlers = new Set();
  const openHandlers = new Set();
  // Files handed over before the interface asked for them (at launch) wait here.
  let unopened = [];
  const call = (handler, value, what) => {
    try {
      handler(value);
    } catch (e) {
      console.error('[Veldra] ' + what + ' handler failed', e);
    }
  };
  const api = {
    invoke: (command, args) => post({ kind: 'invoke', command, args: args ?? {} }),
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(handler);
      return () => listeners.get(event)?.delete(handler);
    },
    openFileDialog: (filters) => post({ kind: 'dialog', filters: filters ?? [] }),
    onFileDrop(handler) {
      dropHandlers.add(handler);
      return () => dropHandlers.delete(handler);
    },
    onOpenFiles(handler) {
      openHandlers.add(handler);
      if (unopened.length > 0) {
        const paths = unopened;
        unopened = [];
        call(handler, paths, 'open files');
      }
      return () => openHandlers.delete(handler);
    },
    hasFilePaths: () => true,
    dispatch(event, payloadText) {
      const payload = JSON.parse(payloadText);
      for (const handler of [...(listeners.get(event) ?? [])]) call(handler, payload, event);
    },
    drop(eventText) {
      const event = JSON.parse(eventText);
      for (const handler of [...dropHandlers]) call(handler, event, 'file drop');
    },
    open(pathsText) {
      const paths = JSON.parse(pathsText);
      if (openHandlers.size === 0) unopened.push(...paths);
      for (const handler of [...openHandlers]) call(handler, paths, 'open files');
    },
  };
  Object.defineProperty(window, '__veldra', { value: Object.freeze(api) });
  // A file dropped on the page must never navigate the web view to it.
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => e.preventDefault());
  // Events wait in the shell until this arrives, so none is lost while the page loads.
  channel.postMessage(JSON.stringify({ kind: 'ready' }));
})();)JS";

}  // namespace veldra::shell

// Plain JavaScript copy of ui/src/bridge/index.ts for this built-in page.
const shell = () => window.__veldra;

export const hasFilePaths = () => shell() !== undefined;

export async function invoke(command, args = {}) {
  if (shell()) {
    return shell()
      .invoke(command, args)
      .catch((e) => Promise.reject(typeof e?.message === 'string' ? e.message : e));
  }
  let response;
  try {
    response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
      credentials: 'same-origin',
    });
  } catch (e) {
    return Promise.reject(`Cannot reach Veldra: ${String(e)}`);
  }
  const text = await response.text();
  let value = null;
  if (text !== '') {
    try {
      value = JSON.parse(text);
    } catch {
      value = text;
    }
  }
  // A failed command answers {code, message}; this page shows the English text.
  if (!response.ok) {
    return Promise.reject(typeof value?.message === 'string' ? value.message : `HTTP ${response.status}`);
  }
  return value;
}

let source = null;
export function listen(event, handler) {
  if (shell()) return shell().listen(event, handler);
  if (!source) source = new EventSource('/events');
  const h = (e) => handler(JSON.parse(e.data));
  source.addEventListener(event, h);
  return () => source && source.removeEventListener(event, h);
}

export function openFileDialog(filters) {
  return shell() ? shell().openFileDialog(filters) : Promise.resolve(null);
}

export function onFileDrop(handler) {
  if (shell()) return shell().onFileDrop(handler);
  const over = (e) => {
    e.preventDefault();
    handler({ kind: 'over' });
  };
  const drop = (e) => {
    e.preventDefault();
    handler({ kind: 'drop', files: [...(e.dataTransfer?.files ?? [])] });
  };
  window.addEventListener('dragover', over);
  window.addEventListener('drop', drop);
  return () => {
    window.removeEventListener('dragover', over);
    window.removeEventListener('drop', drop);
  };
}

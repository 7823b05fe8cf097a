import { hasFilePaths, invoke, listen, onFileDrop, openFileDialog } from './bridge.js';

const $ = (id) => document.getElementById(id);
const log = (text) => {
  const li = document.createElement('li');
  li.textContent = text;
  $('log').append(li);
  console.log('[Veldra]', text);
};

document.body.dataset.module = 'loaded';
$('transport').textContent = hasFilePaths() ? 'desktop window' : 'browser';

const worker = new Worker('/worker.js', { type: 'module' });
worker.addEventListener('message', (e) => {
  $('worker').textContent = 'running';
  document.body.dataset.worker = e.data.echo;
});
worker.postMessage('ready');

for (const event of ['scan-progress', 'llm-progress']) {
  listen(event, (payload) => log(`${event} ${JSON.stringify(payload)}`));
}

$('history').addEventListener('click', () =>
  invoke('get_history', { offset: 0, limit: 20 }).then(
    (rows) => log(`get_history: ${rows.length} document(s)`),
    (error) => log(`get_history failed: ${error}`),
  ),
);

$('open').addEventListener('click', () =>
  openFileDialog([{ name: 'Documents', extensions: ['pdf', 'docx'] }]).then((path) =>
    log(path === null ? 'no file chosen' : `chosen: ${path}`),
  ),
);

onFileDrop((e) => {
  $('drop').classList.toggle('dragging', e.kind === 'enter' || e.kind === 'over');
  if (e.kind === 'drop') {
    const names = e.paths ?? (e.files ?? []).map((f) => f.name);
    log(`dropped: ${names.join(', ')}`);
  }
});

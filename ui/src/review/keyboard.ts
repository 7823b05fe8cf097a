// The review's keys. A key press and the list as shown give the next state and at most one
// command for the view to run; nothing here talks to the backend.

export interface KeyState {
  selectedId: string | null;
  help: boolean;
}

export type KeyCommand =
  | { kind: 'decide'; id: string; status: 'approved' | 'rejected' }
  | { kind: 'edit'; id: string }
  | { kind: 'all'; id: string; status: 'approved' | 'rejected' }
  | { kind: 'export' };

export interface KeyResult {
  state: KeyState;
  command: KeyCommand | null;
  // Whether the key was the review's (the browser's own action for it is then prevented).
  handled: boolean;
}

// The keys in the order the help overlay lists them, with the text key that describes each.
export const REVIEW_KEYS: { keys: string[]; help: string }[] = [
  { keys: ['j', '↓'], help: 'keys.next' },
  { keys: ['k', '↑'], help: 'keys.previous' },
  { keys: ['a'], help: 'keys.approve' },
  { keys: ['r'], help: 'keys.reject' },
  { keys: ['e'], help: 'keys.edit' },
  { keys: ['o'], help: 'keys.all' },
  { keys: ['x'], help: 'keys.export' },
  { keys: ['?'], help: 'keys.help' },
];

export interface ListView {
  // The ids of the rows shown, in list order.
  ids: string[];
  statusOf: (id: string) => string | undefined;
}

function step(state: KeyState, view: ListView, by: number): KeyState {
  const { ids } = view;
  if (ids.length === 0) return state;
  const at = state.selectedId === null ? -1 : ids.indexOf(state.selectedId);
  const next =
    at < 0 ? (by > 0 ? 0 : ids.length - 1) : Math.min(Math.max(at + by, 0), ids.length - 1);
  return { ...state, selectedId: ids[next] };
}

// The selected row when it is shown; the first row otherwise.
function target(state: KeyState, view: ListView): string | null {
  if (state.selectedId !== null && view.ids.includes(state.selectedId)) return state.selectedId;
  return view.ids[0] ?? null;
}

export function reviewKey(state: KeyState, key: string, view: ListView): KeyResult {
  const done = (next: KeyState, command: KeyCommand | null = null): KeyResult => ({
    state: next,
    command,
    handled: true,
  });
  if (key === '?') return done({ ...state, help: !state.help });
  if (state.help) {
    // The overlay takes the keys while it is open; Escape closes it.
    return key === 'Escape' ? done({ ...state, help: false }) : done(state);
  }
  switch (key) {
    case 'j':
    case 'ArrowDown':
      return done(step(state, view, 1));
    case 'k':
    case 'ArrowUp':
      return done(step(state, view, -1));
    case 'x':
      return done(state, { kind: 'export' });
  }
  const id = target(state, view);
  if (id === null) return { state, command: null, handled: false };
  const here = { ...state, selectedId: id };
  switch (key) {
    case 'a':
    case 'r': {
      // A decision moves on to the next row, so a long list is reviewed key after key.
      const status = key === 'a' ? 'approved' : 'rejected';
      return done(step(here, view, 1), { kind: 'decide', id, status });
    }
    case 'e':
      return done(here, { kind: 'edit', id });
    case 'o': {
      // Every occurrence takes the row's decision; a row not decided yet approves them all.
      const status = view.statusOf(id) === 'rejected' ? 'rejected' : 'approved';
      return done(here, { kind: 'all', id, status });
    }
  }
  return { state, command: null, handled: false };
}

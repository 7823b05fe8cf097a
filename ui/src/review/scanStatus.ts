import type { TFunction } from 'i18next';

// The last progress the backend reported for the scan of the current document.
export interface ScanProgress {
  page: number;
  totalPages: number;
  llmActive: boolean;
  // "extract" while the backend reads the file's pages, before any page is scanned.
  phase: string;
}

export interface LlmProgress {
  phase: string;
  tokensGenerated: number;
}

// The AI layer reports its phase as plain words ("chunk 2/5", "done"); the known ones are
// shown in the user's language, anything else as it came.
export function aiPhaseText(t: TFunction, progress: LlmProgress): string {
  const chunk = /^chunk (\d+)\/(\d+)$/.exec(progress.phase);
  if (chunk) return t('viewer.aiChunk', { index: chunk[1], total: chunk[2] });
  if (progress.phase === 'done') return t('viewer.aiDone');
  if (progress.phase === 'generating') {
    return t('viewer.aiGenerating', { count: progress.tokensGenerated });
  }
  return t('viewer.aiPhase', { phase: progress.phase });
}

// The text beside the spinner while a scan runs.
export function scanIndicatorText(
  t: TFunction,
  scan: ScanProgress | null,
  llm: LlmProgress | null,
): string {
  const scanning = t('viewer.scanning');
  if (!scan) return scanning;
  const position = `${scan.page + 1}/${scan.totalPages}`;
  if (scan.phase === 'extract') return `${t('viewer.reading')} (${position})`;
  if (!scan.llmActive) return `${scanning} (${position})`;
  if (!llm) return `${scanning} (${position} · ${t('viewer.ai')})`;
  return `${scanning} (${position} · ${aiPhaseText(t, llm)})`;
}

export interface ProgressState {
  scan: ScanProgress | null;
  llm: LlmProgress | null;
}

export const NO_PROGRESS: ProgressState = { scan: null, llm: null };

interface ProgressPayload {
  documentId?: string;
  page?: number;
  totalPages?: number;
  llmActive?: boolean;
  phase?: string;
  tokensGenerated?: number;
}

// Folds one backend event into the progress shown; events of other documents change nothing.
// A new page drops the AI part until the AI layer reports again.
export function applyProgressEvent(
  state: ProgressState,
  event: 'scan-progress' | 'llm-progress',
  payload: ProgressPayload,
  documentId: string,
): ProgressState {
  if (payload.documentId !== documentId) return state;
  if (event === 'scan-progress') {
    return {
      scan: {
        page: payload.page ?? 0,
        totalPages: payload.totalPages ?? 0,
        llmActive: payload.llmActive === true,
        phase: payload.phase ?? '',
      },
      llm: null,
    };
  }
  return {
    ...state,
    llm: { phase: payload.phase ?? '', tokensGenerated: payload.tokensGenerated ?? 0 },
  };
}

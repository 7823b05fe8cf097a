// The last progress the backend reported for the scan of the current document.
export interface ScanProgress {
  page: number;
  totalPages: number;
  llmActive: boolean;
}

export interface LlmProgress {
  phase: string;
  tokensGenerated: number;
}

// The AI texts are the same in every language.
export function aiPhaseText(progress: LlmProgress): string {
  return progress.phase === 'generating'
    ? `AI: generating (${progress.tokensGenerated} tokens)`
    : `AI: ${progress.phase}`;
}

// The text beside the spinner while a scan runs; `scanning` is the translated word.
export function scanIndicatorText(
  scanning: string,
  scan: ScanProgress | null,
  llm: LlmProgress | null,
): string {
  if (!scan) return scanning;
  const position = `${scan.page + 1}/${scan.totalPages}`;
  if (!scan.llmActive) return `${scanning} (${position})`;
  if (!llm) return `${scanning} (${position} · AI)`;
  return `${scanning} (${position} · ${aiPhaseText(llm)})`;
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
      },
      llm: null,
    };
  }
  return {
    ...state,
    llm: { phase: payload.phase ?? '', tokensGenerated: payload.tokensGenerated ?? 0 },
  };
}

// The projects tab's shared state: the title last selected or saved, the form that edits a copy
// of it, and the operations that select, start, save and delete a title.
import { useCallback, useRef, useState, type FormEvent } from 'react';
import { messageOrFallback } from '../../frame/auth/auth_rules';
import type { CatalogApp, CurrentUser, DevelopmentConfig } from '../../frame';
import { copyTitle, makeTitleDraft } from './title_rules';
import type { PanelMessage } from './useCollaborators';

export interface TitleEditorInputs {
  // Read once, when the studio opens.
  initial: CatalogApp | null;
  visible: CatalogApp[];
  currentUser: CurrentUser | null;
  onSaveApp: (app: CatalogApp, previousId?: string | null) => Promise<void>;
  onDeleteApp: (appId: string) => Promise<void> | void;
  loadCollaborators: (appId: string) => void;
  clearCollaborators: () => void;
}

export type FormUpdate = CatalogApp | ((form: CatalogApp) => CatalogApp);

export function useTitleEditor(inputs: TitleEditorInputs) {
  const [selectedTitle, setSelectedTitle] = useState<CatalogApp | null>(() => inputs.initial);
  const [selectedTitleId, setSelectedTitleIdState] = useState<string | null>(() => inputs.initial?.id ?? null);
  const [titleForm, setTitleFormState] = useState<CatalogApp>(() => (inputs.initial ? copyTitle(inputs.initial) : makeTitleDraft(inputs.currentUser)));
  const [saving, setSaving] = useState(false);
  const [saveMessage, setSaveMessage] = useState<PanelMessage | null>(null);
  const [tagInput, setTagInput] = useState('');
  const [storeListingOpen, setStoreListingOpen] = useState(false);

  // The latest values, for operations that finish after other edits (uploads, submissions).
  const formRef = useRef(titleForm);
  const selectedIdRef = useRef(selectedTitleId);
  const live = useRef(inputs);
  live.current = inputs;

  const setTitleForm = useCallback((update: FormUpdate) => {
    const next = typeof update === 'function' ? update(formRef.current) : update;
    formRef.current = next;
    setTitleFormState(next);
  }, []);
  const setSelectedTitleId = useCallback((id: string | null) => {
    selectedIdRef.current = id;
    setSelectedTitleIdState(id);
  }, []);

  const updateForm = useCallback((patch: Partial<CatalogApp>) => setTitleForm((form) => ({ ...form, ...patch })), [setTitleForm]);
  const updateDevelopment = useCallback(
    (patch: Partial<DevelopmentConfig>) => setTitleForm((form) => ({ ...form, developmentConfig: { ...(form.developmentConfig as DevelopmentConfig), ...patch } })),
    [setTitleForm],
  );

  // Unsaved edits of the previous form are dropped without a question.
  const selectTitle = useCallback(
    (app: CatalogApp) => {
      setSelectedTitle(app);
      setSelectedTitleId(app.id);
      setTitleForm(copyTitle(app));
      live.current.loadCollaborators(app.id);
    },
    [setSelectedTitleId, setTitleForm],
  );

  const startNewTitle = useCallback(() => {
    setTitleForm(makeTitleDraft(live.current.currentUser));
    setSelectedTitle(null);
    setSelectedTitleId(null);
    live.current.clearCollaborators();
  }, [setSelectedTitleId, setTitleForm]);

  const saveTitle = async (event?: FormEvent) => {
    event?.preventDefault();
    const form = formRef.current;
    setSaving(true);
    setSaveMessage(null);
    try {
      await live.current.onSaveApp(form, selectedIdRef.current ?? null);
      setSelectedTitleId(form.id);
      setSelectedTitle(form);
      setSaveMessage({ text: `Game "${form.name}" saved successfully!`, type: 'success' });
    } catch (error) {
      console.error('Failed to save game configuration:', error);
      setSaveMessage({ text: messageOrFallback(error, 'Failed to save game configuration.'), type: 'error' });
    } finally {
      setSaving(false);
    }
  };

  const deleteTitle = () => {
    const form = formRef.current;
    if (!window.confirm(`Are you sure you want to delete ${form.name}?`)) return;
    const { visible, onDeleteApp } = live.current;
    // The host reloads the catalogue afterwards; its failure is not the editor's to show.
    Promise.resolve(onDeleteApp(form.id)).catch((error: unknown) => console.error('Failed to delete game:', error));
    const next = visible.length > 1 ? visible.find((app) => app.id !== form.id) : undefined;
    if (next) selectTitle(next);
    else startNewTitle();
  };

  return {
    selectedTitle,
    selectedTitleId,
    titleForm,
    formRef,
    selectedIdRef,
    setTitleForm,
    updateForm,
    updateDevelopment,
    selectTitle,
    startNewTitle,
    saveTitle,
    deleteTitle,
    saving,
    saveMessage,
    clearSaveMessage: () => setSaveMessage(null),
    tagInput,
    setTagInput,
    storeListingOpen,
    setStoreListingOpen,
  };
}

export type TitleEditor = ReturnType<typeof useTitleEditor>;

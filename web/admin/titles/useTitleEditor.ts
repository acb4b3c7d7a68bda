// The projects tab's shared state: the title last selected or saved, the form that edits a copy
// of it, and the operations that select, start, save and delete a title.
import { useCallback, useRef, useState, type FormEvent } from 'react';
import type { CatalogApp, DevelopmentConfig } from '../../frame/catalog/types';
import type { CurrentUser } from '../../frame/api/types';
import type { ReplyTicket } from '../../frame/replies/reply_scope';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { copyTitle, deleteFailureText, makeTitleDraft, saveFailureText } from './title_rules';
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

// What the editor is on: a saved title by its id, or a draft of its own.
function editingKey(selectedId: string | null, form: CatalogApp): string {
  return selectedId ?? `draft:${form.id}`;
}

// Where a finished change to a title belongs: the form while that title is still in the
// editor, else the title's own catalogue record. A draft left unsaved has no record.
export interface TitleTarget {
  app: CatalogApp;
  inEditor: boolean;
  // The id its save replaces.
  previousId: string | null;
}

export function useTitleEditor(inputs: TitleEditorInputs) {
  const [selectedTitle, setSelectedTitle] = useState<CatalogApp | null>(() => inputs.initial);
  const [selectedTitleId, setSelectedTitleIdState] = useState<string | null>(() => inputs.initial?.id ?? null);
  const [titleForm, setTitleFormState] = useState<CatalogApp>(() => (inputs.initial ? copyTitle(inputs.initial) : makeTitleDraft(inputs.currentUser)));
  const [saving, setSaving] = useState(false);
  const [saveMessage, setSaveMessage] = useState<PanelMessage | null>(null);
  // The form holds changes the web API has not confirmed: a save of it failed, or the
  // background save of a build change did. Cleared by a confirmed save or another selection.
  const [unsaved, setUnsaved] = useState(false);
  const [tagInput, setTagInput] = useState('');
  const [storeListingOpen, setStoreListingOpen] = useState(false);

  // The latest values, for operations that finish after other edits (uploads, submissions).
  const formRef = useRef(titleForm);
  const selectedIdRef = useRef(selectedTitleId);
  const live = useRef(inputs);
  live.current = inputs;
  // Every operation that finishes later takes a ticket for the title in the editor; the
  // editor's own operations move it.
  const firstKey = useRef(editingKey(inputs.initial?.id ?? null, titleForm)).current;
  const scope = useReplyScope(firstKey);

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
      scope.select(app.id);
      setSelectedTitle(app);
      setSelectedTitleId(app.id);
      setTitleForm(copyTitle(app));
      setSaving(false);
      setSaveMessage(null);
      setUnsaved(false);
      live.current.loadCollaborators(app.id);
    },
    [scope, setSelectedTitleId, setTitleForm],
  );

  const startNewTitle = useCallback(() => {
    const draft = makeTitleDraft(live.current.currentUser);
    scope.select(editingKey(null, draft));
    setTitleForm(draft);
    setSelectedTitle(null);
    setSelectedTitleId(null);
    setSaving(false);
    setSaveMessage(null);
    setUnsaved(false);
    live.current.clearCollaborators();
  }, [scope, setSelectedTitleId, setTitleForm]);

  const titleFor = useCallback(
    (ticket: ReplyTicket<string>): TitleTarget | null => {
      if (scope.holds(ticket.key)) return { app: formRef.current, inEditor: true, previousId: selectedIdRef.current ?? null };
      const record = live.current.visible.find((app) => app.id === ticket.key);
      return record ? { app: record, inEditor: false, previousId: record.id } : null;
    },
    [scope],
  );

  // A save that answers after the editor moved on reports nothing there: the form is another
  // title's by then, which must not take this one's id. A failed save keeps the form as it is,
  // marked unsaved; only a confirmed one says it was saved.
  const saveTitle = async (event?: FormEvent) => {
    event?.preventDefault();
    const form = formRef.current;
    const ticket = scope.begin();
    setSaving(true);
    setSaveMessage(null);
    let message: PanelMessage;
    try {
      await live.current.onSaveApp(form, selectedIdRef.current ?? null);
      message = { text: `Game "${form.name}" saved successfully!`, type: 'success' };
    } catch (error) {
      console.error('Failed to save game configuration:', error);
      message = { text: saveFailureText(form.name, error), type: 'error' };
    }
    if (!ticket.current()) return;
    setSaving(false);
    setSaveMessage(message);
    if (message.type === 'success') {
      scope.select(form.id);
      setSelectedTitleId(form.id);
      setSelectedTitle(form);
      // Edits made while the save was out are still the form's own.
      setUnsaved(formRef.current !== form);
    } else setUnsaved(true);
  };

  // A background save (after a build change) that failed for the title still in the editor.
  const markUnsaved = useCallback(
    (ticket: ReplyTicket<string>) => {
      if (scope.holds(ticket.key)) setUnsaved(true);
    },
    [scope],
  );

  const deleteTitle = () => {
    const form = formRef.current;
    if (!window.confirm(`Are you sure you want to delete ${form.name}?`)) return;
    const { visible, onDeleteApp } = live.current;
    // The host reloads the catalogue once the web API has deleted the title; a deletion it did
    // not confirm is said in the editor, and the title stays in the list.
    Promise.resolve(onDeleteApp(form.id)).catch((error: unknown) => {
      console.error('Failed to delete game:', error);
      setSaveMessage({ text: deleteFailureText(form.name, error), type: 'error' });
    });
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
    begin: () => scope.begin(),
    holds: (key: string) => scope.holds(key),
    titleFor,
    updateForm,
    updateDevelopment,
    selectTitle,
    startNewTitle,
    saveTitle,
    deleteTitle,
    saving,
    saveMessage,
    unsaved,
    markUnsaved,
    clearSaveMessage: () => setSaveMessage(null),
    tagInput,
    setTagInput,
    storeListingOpen,
    setStoreListingOpen,
  };
}

export type TitleEditor = ReturnType<typeof useTitleEditor>;

-- Edge function generate-ai-questions. No language model runs here: the function drafts questions
-- from fixed templates, chosen by the topic and the question's number, so one request always gives
-- the same drafts and another topic gives other ones. Teachers review every draft before it is
-- approved into the bank.

create function velmora_private.ai_refusal(p_status integer, p_error text) returns edge.reply
language sql immutable
as $$ select row(p_status, jsonb_build_object('error', p_error))::edge.reply $$;

-- The text under p_key: null when absent or null, the text itself when it is a text of at most
-- p_max characters; any other value raises, which the caller answers as an invalid request.
create function velmora_private.ai_text(p_body jsonb, p_key text, p_max integer) returns text
language plpgsql immutable
as $$
declare
  v_value jsonb := p_body -> p_key;
begin
  if v_value is null or jsonb_typeof(v_value) = 'null' then
    return null;
  end if;
  if jsonb_typeof(v_value) <> 'string' or length(v_value #>> '{}') > p_max then
    raise exception 'invalid request field %', p_key using errcode = '22023';
  end if;
  return v_value #>> '{}';
end $$;

-- Draft question p_number (from 1) for the request: the template turns with the topic's hash.
create function velmora_private.ai_draft(p_number integer, p_seed integer, p_subject text, p_class text,
                                         p_topic text, p_subtopic text, p_type text, p_difficulty text)
returns jsonb
language plpgsql immutable
as $$
declare
  v_focus text := p_topic || case when p_subtopic <> '' then ' (' || p_subtopic || ')' else '' end;
  v_pick integer;
  v_sentence text;
  v_options jsonb;
  v_answer text;
  v_verb text;
begin
  if p_type = 'multiple_choice' then
    v_pick := (p_seed + p_number - 1) % 6;
    v_sentence := (array[
      'Which of the following best describes %s?',
      'Which statement about %s is correct?',
      'Which example best shows %s in everyday life?',
      'Which of these is a key feature of %s?',
      'Which step comes first when working with %s?',
      'What is the most common mistake when working with %s?'])[v_pick + 1];
    v_options := (array[
      '["The accepted definition of %s", "A definition from a different topic", "A common misconception about %s", "A description with the key idea of %s missing"]',
      '["It follows the rules taught for %s", "It has no rules or patterns", "It applies only outside school", "It cannot be checked or tested"]',
      '["A familiar situation that uses %s", "A situation with no link to %s", "A made-up case that breaks the rules of %s", "None of these situations"]',
      '["The main feature of %s", "A feature of an unrelated topic", "A minor detail mistaken for the main feature of %s", "A feature that contradicts %s"]',
      '["Identify what is given about %s", "Write down the final answer", "Check the answer before starting", "Skip to the last step"]',
      '["Misreading what the question on %s asks", "Writing the answer neatly", "Showing all the working", "Checking the answer at the end"]'])[v_pick + 1]::jsonb;
    select jsonb_agg(replace(o, '%s', v_focus) order by n) into v_options
    from jsonb_array_elements_text(v_options) with ordinality x(o, n);
    v_answer := v_options ->> 0;
  elsif p_type = 'true_false' then
    v_pick := (p_seed + p_number - 1) % 4;
    v_sentence := (array[
      'True or false: %s is part of the ' || p_subject || ' work for ' || p_class || '.',
      'True or false: learners can give an everyday example of %s.',
      'True or false: understanding %s helps learners solve problems in ' || p_subject || '.',
      'True or false: %s builds on ideas learnt in earlier classes.'])[v_pick + 1];
    v_options := '["True", "False"]';
    v_answer := 'True';
  elsif p_type = 'short_answer' then
    v_pick := (p_seed + p_number - 1) % 5;
    v_verb := case p_difficulty when 'easy' then 'State' when 'medium' then 'Explain' else 'Analyse' end;
    v_sentence := v_verb || (array[
      ' the meaning of %s in one or two sentences.',
      ' one example of %s from everyday life.',
      ' two key facts about %s.',
      ' how %s is used in ' || p_subject || '.',
      ' one common error learners make with %s and how to avoid it.'])[v_pick + 1];
    v_answer := 'Marking key: full marks for a correct, clearly stated answer on ' || v_focus
                || '; part marks for a partly correct answer.';
  else
    v_pick := (p_seed + p_number - 1) % 4;
    v_verb := case p_difficulty when 'easy' then 'Describe' when 'medium' then 'Discuss' else 'Evaluate' end;
    v_sentence := v_verb || (array[
      ' the importance of %s, using examples.',
      ' how %s affects everyday life in your community.',
      ' the main ideas of %s and how they connect.',
      ' the strengths and limits of %s.'])[v_pick + 1];
    v_answer := 'Marking key: an introduction, well-explained points on ' || v_focus
                || ' with examples, and a conclusion; share the marks across content, organisation and language.';
  end if;
  return jsonb_build_object(
    'question_text', '[Draft ' || p_number || '] ' || p_subject || ' (' || p_class || '): ' || p_topic
                     || ' — ' || replace(v_sentence, '%s', v_focus),
    'options', v_options,
    'correct_answer', v_answer);
end $$;

create function edge.generate_ai_questions(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid;
  v_subject_id text;
  v_class_id text;
  v_subject text;
  v_class text;
  v_topic text;
  v_subtopic text;
  v_type text;
  v_difficulty text;
  v_count jsonb;
  v_marks jsonb;
  v_curriculum jsonb;
  v_competences jsonb;
  v_seed integer;
begin
  if auth.uid() is null then
    return row(401, jsonb_build_object('success', false, 'error', 'Please sign in.'))::edge.reply;
  end if;
  v_school := velmora_private.staff_school();
  if v_school is null then
    return velmora_private.ai_refusal(403, case when velmora_private.is_inactive_staff()
      then 'This staff account is inactive. Ask your school administrator to reactivate it.'
      else 'You do not have permission to use this school''s data.' end);
  end if;
  if jsonb_typeof(p_body) is distinct from 'object' or length(p_body::text) > 20000 then
    return velmora_private.ai_refusal(400, 'The question request is not valid.');
  end if;

  begin
    v_subject_id := velmora_private.ai_text(p_body, 'subject_id', 36);
    v_class_id := velmora_private.ai_text(p_body, 'class_id', 36);
    v_subject := btrim(coalesce(velmora_private.ai_text(p_body, 'subject_name', 100), ''));
    v_class := btrim(coalesce(velmora_private.ai_text(p_body, 'class_name', 100), ''));
    v_topic := btrim(coalesce(velmora_private.ai_text(p_body, 'topic', 200), ''));
    v_subtopic := btrim(coalesce(velmora_private.ai_text(p_body, 'subtopic', 200), ''));
    v_type := velmora_private.ai_text(p_body, 'question_type', 40);
    v_difficulty := velmora_private.ai_text(p_body, 'difficulty', 40);
    perform velmora_private.ai_text(p_body, 'instructions', 2000);
    v_curriculum := jsonb_build_object(
      'strand', velmora_private.ai_text(p_body, 'strand', 500),
      'sub_strand', velmora_private.ai_text(p_body, 'sub_strand', 500),
      'content_standard_code', velmora_private.ai_text(p_body, 'content_standard_code', 100),
      'indicator_code', velmora_private.ai_text(p_body, 'indicator_code', 100),
      'cognitive_level', velmora_private.ai_text(p_body, 'cognitive_level', 40));
  exception when invalid_parameter_value then
    return velmora_private.ai_refusal(400, 'The question request is not valid.');
  end;
  v_competences := coalesce(nullif(p_body -> 'core_competences', 'null'), '[]');
  if not velmora_private.is_competence_list(v_competences) then
    return velmora_private.ai_refusal(400, 'Core competences must be a list of at most 30 short texts.');
  end if;

  if coalesce(v_subject_id, '') !~* '^[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}$'
     or coalesce(v_class_id, '') !~* '^[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}$'
     or not exists (select from public.subjects where id = v_subject_id::uuid and school_id = v_school)
     or not exists (select from public.classes where id = v_class_id::uuid and school_id = v_school) then
    return velmora_private.ai_refusal(400, 'Choose a subject and class of your school.');
  end if;
  if v_type is null or v_type not in ('multiple_choice', 'true_false', 'short_answer', 'essay') then
    return velmora_private.ai_refusal(400, 'Choose a question type: multiple choice, true/false, short answer or essay.');
  end if;
  if v_difficulty is null or v_difficulty not in ('easy', 'medium', 'hard') then
    return velmora_private.ai_refusal(400, 'Choose a difficulty: easy, medium or hard.');
  end if;
  v_count := p_body -> 'count';
  if jsonb_typeof(v_count) is distinct from 'number' or v_count::numeric not between 1 and 30
     or v_count::numeric <> trunc(v_count::numeric) then
    return velmora_private.ai_refusal(400, 'Choose between 1 and 30 questions.');
  end if;
  v_marks := p_body -> 'marks_per_question';
  if jsonb_typeof(v_marks) is distinct from 'number' or v_marks::numeric <= 0 then
    return velmora_private.ai_refusal(400, 'Marks per question must be greater than zero.');
  end if;
  if v_marks::numeric > 100 then
    return velmora_private.ai_refusal(400, 'Marks per question can be at most 100.');
  end if;

  -- Names come from the request as the page shows them; the school's own names stand in for
  -- blank ones.
  if v_subject = '' then
    select name into v_subject from public.subjects where id = v_subject_id::uuid;
  end if;
  if v_class = '' then
    select name into v_class from public.classes where id = v_class_id::uuid;
  end if;
  if v_topic = '' then
    v_topic := 'general revision';
  end if;
  v_seed := ('x' || left(md5(lower(v_topic || '|' || v_subtopic)), 7))::bit(28)::integer;

  return row(200, jsonb_build_object('questions', (
    select jsonb_agg(velmora_private.ai_draft(n, v_seed, v_subject, v_class, v_topic, v_subtopic, v_type, v_difficulty)
                     || jsonb_build_object(
                          'question_type', v_type, 'difficulty', v_difficulty, 'marks', v_marks,
                          'explanation', 'Stand-in draft generated without an AI model. Review before approval.',
                          'core_competences', v_competences)
                     || v_curriculum
                     order by n)
    from generate_series(1, v_count::integer) n)))::edge.reply;
end $$;

revoke all on function velmora_private.ai_refusal(integer, text), velmora_private.ai_text(jsonb, text, integer),
  velmora_private.ai_draft(integer, integer, text, text, text, text, text, text) from public;
revoke all on function edge.generate_ai_questions(jsonb, jsonb) from public;
grant execute on function edge.generate_ai_questions(jsonb, jsonb) to anon, authenticated;

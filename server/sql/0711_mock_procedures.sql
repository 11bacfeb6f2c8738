-- The seven remote procedures of Basic 9 mock examinations. Administrators see and change every
-- sitting of their school; other staff see the sittings of the classes and years they teach, and
-- within them only the papers, marks and results of their own subjects. Every rule refusal begins
-- "Mock: ". Each change of a sitting raises its revision by one; the writes that carry a revision
-- are refused when it is not the stored one.

-- The subjects the caller teaches in the class in the year.
create function velmora_private.mock_taught_subjects(p_class uuid, p_year uuid) returns uuid[]
language sql stable security definer set search_path = pg_catalog
as $$
  select coalesce(array_agg(subject_id), '{}') from public.teacher_assignments
  where teacher_user_id = auth.uid() and class_id = p_class and academic_year_id = p_year
$$;

-- The sitting, when the caller may see it; locked for a change when p_lock.
create function velmora_private.mock_sitting(p_school uuid, p_sitting_id uuid, p_admin boolean, p_lock boolean)
returns velmora_private.mock_sittings
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_sitting velmora_private.mock_sittings;
begin
  if p_lock then
    select * into v_sitting from velmora_private.mock_sittings
    where id = p_sitting_id and school_id = p_school for update;
  else
    select * into v_sitting from velmora_private.mock_sittings where id = p_sitting_id and school_id = p_school;
  end if;
  if v_sitting.id is null or not (p_admin or cardinality(
       velmora_private.mock_taught_subjects(v_sitting.class_id, v_sitting.academic_year_id)) > 0) then
    raise exception 'Mock: This mock sitting could not be found.';
  end if;
  return v_sitting;
end $$;

-- The papers of the sitting the caller may see, in sitting order.
create function velmora_private.mock_visible_papers(p_sitting velmora_private.mock_sittings, p_admin boolean)
returns setof velmora_private.mock_papers
language sql stable security definer set search_path = pg_catalog
as $$
  select p.* from velmora_private.mock_papers p
  where p.sitting_id = p_sitting.id
    and (p_admin or p.subject_id = any (velmora_private.mock_taught_subjects(p_sitting.class_id,
                                                                            p_sitting.academic_year_id)))
  order by p.position
$$;

-- The sitting record that velmora_mock_register and velmora_save_mock return.
create function velmora_private.mock_record(p_sitting velmora_private.mock_sittings, p_admin boolean)
returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$
  with papers as (select * from velmora_private.mock_visible_papers(p_sitting, p_admin)),
  learners as (select * from velmora_private.mock_register where sitting_id = p_sitting.id)
  select jsonb_build_object(
    'revision', p_sitting.revision, 'status', p_sitting.status, 'is_admin', p_admin,
    'title', p_sitting.title, 'class_id', p_sitting.class_id,
    'class_name', (select name from public.classes where id = p_sitting.class_id),
    'academic_year_id', p_sitting.academic_year_id,
    'year_name', (select name from public.academic_years where id = p_sitting.academic_year_id),
    'exam_date', p_sitting.exam_date, 'grade_minima', p_sitting.grade_minima,
    'papers', coalesce((select jsonb_agg(jsonb_build_object(
                          'id', id, 'subject_name', subject_name, 'title', title, 'max_score', max_score,
                          'weight_percent', weight_percent, 'can_enter', true) order by position)
                        from papers), '[]'),
    'learners', coalesce((select jsonb_agg(jsonb_build_object(
                            'student_id', student_id, 'full_name', full_name, 'student_code', student_code,
                            'index_number', index_number) order by position)
                          from learners), '[]'),
    'marks', coalesce((select jsonb_agg(jsonb_build_object(
                         'paper_id', m.paper_id, 'student_id', m.student_id, 'raw_score', m.raw_score)
                         order by p.position, l.position)
                       from velmora_private.mock_marks m
                       join papers p on p.id = m.paper_id
                       join learners l on l.student_id = m.student_id), '[]'))
$$;

-- One row per learner and visible subject: the weighted percentage when every paper mark of the
-- subject is there (two decimals), the number of missing marks, and the school grade: the first
-- grade whose minimum the percentage reaches.
create function velmora_private.mock_result_rows(p_sitting velmora_private.mock_sittings, p_admin boolean)
returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$
  with papers as (select * from velmora_private.mock_visible_papers(p_sitting, p_admin)),
  cells as (
    select l.student_id, l.full_name, l.index_number, l.student_code, l.position as learner_position,
           p.subject_id, min(p.subject_name) as subject_name, min(p.position) as subject_position,
           count(*) filter (where m.raw_score is null) as missing,
           sum(m.raw_score / p.max_score * p.weight_percent) as total
    from velmora_private.mock_register l
    cross join papers p
    left join velmora_private.mock_marks m on m.paper_id = p.id and m.student_id = l.student_id
    where l.sitting_id = p_sitting.id
    group by l.student_id, l.full_name, l.index_number, l.student_code, l.position, p.subject_id),
  scored as (
    select c.*, case when c.missing = 0 then trim_scale(round(c.total, 2)) end as percentage from cells c)
  select coalesce(jsonb_agg(jsonb_build_object(
           'student_id', s.student_id, 'full_name', s.full_name, 'index_number', s.index_number,
           'student_code', s.student_code, 'subject_id', s.subject_id, 'subject_name', s.subject_name,
           'percentage', s.percentage, 'missing', s.missing,
           'school_grade', (select min(g.k) from jsonb_array_elements_text(p_sitting.grade_minima)
                                                  with ordinality g(v, k)
                            where s.percentage >= g.v::numeric))
           order by s.learner_position, s.subject_position), '[]')
  from scored s
$$;

-- A JSON amount of at most two decimals from 0 to p_max, or null when it is anything else.
create function velmora_private.mock_amount(p_value jsonb, p_max numeric) returns numeric
language sql immutable
as $$
  select trim_scale(p_value::numeric) from (select) x
  where jsonb_typeof(p_value) = 'number' and p_value::numeric between 0 and p_max
    and velmora_private.has_two_decimals(p_value::numeric)
$$;

-- A number as the mock pages show it: two decimals, without a trailing ".00".
create function velmora_private.mock_display(p_value numeric) returns text
language sql immutable
as $$ select regexp_replace(to_char(p_value, 'FM9999999990.00'), '\.00$', '') $$;

-- The classes a sitting may be created for: active Basic 9 classes with an enrolled active learner.
create function velmora_private.mock_classes(p_school uuid) returns setof public.classes
language sql stable security definer set search_path = pg_catalog
as $$
  select c.* from public.classes c
  where c.school_id = p_school and c.active and c.level = 9
    and exists (select from public.student_enrolments e join public.students s on s.id = e.student_id
                where e.class_id = c.id and s.status = 'active')
$$;

create function public.velmora_mock_catalogue() returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_admin boolean := velmora_private.my_role() = 'school_admin';
begin
  return jsonb_build_object(
    'years', coalesce((select jsonb_agg(jsonb_build_object('id', id, 'name', name, 'is_current', is_current)
                                        order by name desc)
                       from public.academic_years where school_id = v_school), '[]'),
    'classes', coalesce((select jsonb_agg(jsonb_build_object('id', c.id, 'name', c.name) order by c.name)
                         from velmora_private.mock_classes(v_school) c), '[]'),
    'subjects', coalesce((select jsonb_agg(jsonb_build_object('id', s.id, 'name', s.name, 'class_id', c.id)
                                           order by c.name, s.name)
                          from velmora_private.mock_classes(v_school) c
                          join public.class_subjects cs on cs.class_id = c.id and cs.active
                          join public.subjects s on s.id = cs.subject_id and s.active), '[]'),
    'sittings', coalesce((select jsonb_agg(jsonb_build_object(
                                   'id', m.id, 'academic_year_id', m.academic_year_id, 'title', m.title,
                                   'class_name', c.name, 'exam_date', m.exam_date, 'status', m.status)
                                   order by m.exam_date desc, m.created_at desc)
                          from velmora_private.mock_sittings m
                          join public.classes c on c.id = m.class_id
                          where m.school_id = v_school
                            and (v_admin or exists (select from public.teacher_assignments a
                                                    where a.teacher_user_id = auth.uid()
                                                      and a.class_id = m.class_id
                                                      and a.academic_year_id = m.academic_year_id))), '[]'),
    'is_admin', v_admin);
end $$;

create function public.velmora_create_mock(p_class_id uuid, p_year_id uuid, p_title text, p_exam_date date,
                                           p_papers jsonb, p_grade_minima jsonb)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Mock: Only a school administrator can create a mock sitting.');
  v_title text := btrim(coalesce(p_title, ''));
  v_paper jsonb;
  v_position bigint;
  v_subject uuid;
  v_paper_title text;
  v_max numeric;
  v_weight numeric;
  v_minima numeric[] := '{}';
  v_value jsonb;
  v_sitting uuid;
begin
  if not exists (select from public.classes where id = p_class_id and school_id = v_school and active and level = 9) then
    raise exception 'Mock: Choose an active Basic 9 class of your school.';
  end if;
  if p_year_id is null or velmora_private.year_school(p_year_id) is distinct from v_school then
    raise exception 'Mock: Choose an academic year of your school.';
  end if;
  if length(v_title) not between 1 and 100 then
    raise exception 'Mock: Enter a sitting title of 1 to 100 characters.';
  end if;
  if p_exam_date is null then
    raise exception 'Mock: Enter the examination date.';
  end if;

  if jsonb_typeof(p_grade_minima) is distinct from 'array' or jsonb_array_length(p_grade_minima) <> 9 then
    raise exception 'Mock: Enter nine grade minimum percentages.';
  end if;
  for v_value in select value from jsonb_array_elements(p_grade_minima) loop
    if velmora_private.mock_amount(v_value, 100) is null then
      raise exception 'Mock: Grade minima must be from 0 to 100, with at most two decimals.';
    end if;
    if cardinality(v_minima) > 0 and v_value::numeric >= v_minima[cardinality(v_minima)] then
      raise exception 'Mock: Grade minima must decrease from Grade 1 to Grade 9.';
    end if;
    v_minima := v_minima || velmora_private.mock_amount(v_value, 100);
  end loop;
  if v_minima[9] <> 0 then
    raise exception 'Mock: Grade 9 must start at zero.';
  end if;

  if jsonb_typeof(p_papers) is distinct from 'array' or jsonb_array_length(p_papers) not between 1 and 50 then
    raise exception 'Mock: Add between 1 and 50 papers.';
  end if;
  insert into velmora_private.mock_sittings (school_id, class_id, academic_year_id, title, exam_date, grade_minima,
                                             created_by)
  values (v_school, p_class_id, p_year_id, v_title, p_exam_date, to_jsonb(v_minima), auth.uid())
  returning id into v_sitting;

  for v_paper, v_position in select value, ordinality from jsonb_array_elements(p_papers) with ordinality loop
    if jsonb_typeof(v_paper) <> 'object' then
      raise exception 'Mock: Every paper needs a subject, title, maximum and weight.';
    end if;
    select s.id into v_subject
    from public.class_subjects cs join public.subjects s on s.id = cs.subject_id
    where cs.class_id = p_class_id and cs.active and s.active and s.id::text = lower(v_paper ->> 'subject_id');
    if v_subject is null then
      raise exception 'Mock: Choose a subject offered in this class for every paper.';
    end if;
    v_paper_title := btrim(coalesce(v_paper ->> 'title', ''));
    if jsonb_typeof(v_paper -> 'title') is distinct from 'string' or length(v_paper_title) not between 1 and 100 then
      raise exception 'Mock: Every paper needs a title of 1 to 100 characters.';
    end if;
    v_max := velmora_private.mock_amount(v_paper -> 'max_score', 10000);
    if v_max is null or v_max = 0 then
      raise exception 'Mock: Paper maximum marks must be above 0 and at most 10000, with at most two decimals.';
    end if;
    v_weight := velmora_private.mock_amount(v_paper -> 'weight_percent', 100);
    if v_weight is null or v_weight = 0 then
      raise exception 'Mock: Paper weights must be above 0 and at most 100, with at most two decimals.';
    end if;
    if exists (select from velmora_private.mock_papers
               where sitting_id = v_sitting and subject_id = v_subject and lower(title) = lower(v_paper_title)) then
      raise exception 'Mock: Use a different title for each paper in a subject.';
    end if;
    insert into velmora_private.mock_papers (sitting_id, subject_id, subject_name, title, max_score, weight_percent,
                                             position)
    select v_sitting, v_subject, name, v_paper_title, v_max, v_weight, v_position
    from public.subjects where id = v_subject;
  end loop;
  if exists (select from velmora_private.mock_papers where sitting_id = v_sitting
             group by subject_id having sum(weight_percent) <> 100) then
    raise exception 'Mock: Paper weights for each subject must add to 100%%.';
  end if;

  insert into velmora_private.mock_register (sitting_id, student_id, full_name, student_code, position)
  select v_sitting, s.id, s.full_name, s.student_code,
         row_number() over (order by lower(s.full_name), s.student_code, s.id)
  from public.student_enrolments e join public.students s on s.id = e.student_id
  where e.class_id = p_class_id and e.academic_year_id = p_year_id and e.school_id = v_school
    and s.status = 'active';
  if not found then
    raise exception 'Mock: No active learners are enrolled in this class for the chosen year.';
  end if;

  perform velmora_private.audit(v_school, auth.uid(), 'mock.created', 'mock_sittings', v_sitting::text,
                                jsonb_build_object('title', v_title));
  return jsonb_build_object('id', v_sitting);
end $$;

create function public.velmora_mock_register(p_sitting_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_admin boolean := velmora_private.my_role() = 'school_admin';
begin
  return velmora_private.mock_record(velmora_private.mock_sitting(v_school, p_sitting_id, v_admin, false), v_admin);
end $$;

create function public.velmora_mock_results(p_sitting_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_admin boolean := velmora_private.my_role() = 'school_admin';
  v_sitting velmora_private.mock_sittings := velmora_private.mock_sitting(v_school, p_sitting_id, v_admin, false);
begin
  return jsonb_build_object(
    'sitting', jsonb_build_object(
      'revision', v_sitting.revision,
      'school_name', (select name from public.schools where id = v_school),
      'title', v_sitting.title,
      'class_name', (select name from public.classes where id = v_sitting.class_id),
      'year_name', (select name from public.academic_years where id = v_sitting.academic_year_id),
      'exam_date', v_sitting.exam_date, 'status', v_sitting.status, 'grade_minima', v_sitting.grade_minima,
      'papers', coalesce((select jsonb_agg(jsonb_build_object(
                                   'subject_name', subject_name, 'title', title, 'max_score', max_score,
                                   'weight_percent', weight_percent) order by position)
                          from velmora_private.mock_visible_papers(v_sitting, v_admin)), '[]')),
    'results', velmora_private.mock_result_rows(v_sitting, v_admin));
end $$;

-- Saves the marks of one paper: a null score deletes the mark, any other score must be a number
-- from 0 to the paper's maximum with at most two decimals.
create function velmora_private.mock_save_marks(p_sitting velmora_private.mock_sittings, p_admin boolean,
                                                p_values jsonb)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_paper velmora_private.mock_papers;
  v_row jsonb;
  v_student uuid;
  v_seen uuid[] := '{}';
  v_score numeric;
begin
  if p_sitting.status <> 'draft' then
    raise exception 'Mock: Published results are locked. Reopen the sitting to change marks.';
  end if;
  select * into v_paper from velmora_private.mock_papers
  where sitting_id = p_sitting.id and id::text = lower(p_values ->> 'paper_id');
  if v_paper.id is null then
    raise exception 'Mock: Choose a paper of this sitting.';
  end if;
  if not p_admin and v_paper.subject_id <> all (velmora_private.mock_taught_subjects(p_sitting.class_id,
                                                                                   p_sitting.academic_year_id)) then
    raise exception 'Mock: Only the subject teacher or an administrator can enter marks for this paper.';
  end if;
  if jsonb_typeof(p_values -> 'rows') is distinct from 'array' then
    raise exception 'Mock: Send the marks as a list of learners and scores.';
  end if;

  for v_row in select value from jsonb_array_elements(p_values -> 'rows') loop
    select student_id into v_student from velmora_private.mock_register
    where sitting_id = p_sitting.id and jsonb_typeof(v_row) = 'object'
      and student_id::text = lower(v_row ->> 'student_id');
    if not found then
      raise exception 'Mock: Every mark must belong to a learner of this sitting.';
    end if;
    if v_student = any (v_seen) then
      raise exception 'Mock: Each learner can have only one mark per paper.';
    end if;
    v_seen := v_seen || v_student;
    if coalesce(jsonb_typeof(v_row -> 'score'), 'null') = 'null' then
      delete from velmora_private.mock_marks where paper_id = v_paper.id and student_id = v_student;
      continue;
    end if;
    v_score := velmora_private.mock_amount(v_row -> 'score', v_paper.max_score);
    if v_score is null then
      raise exception 'Mock: Enter a mark from 0 to %, with at most two decimals.',
        velmora_private.mock_display(v_paper.max_score);
    end if;
    insert into velmora_private.mock_marks (paper_id, student_id, raw_score, updated_by)
    values (v_paper.id, v_student, v_score, auth.uid())
    on conflict (paper_id, student_id) do update
      set raw_score = excluded.raw_score, updated_by = excluded.updated_by, updated_at = now();
  end loop;
end $$;

create function public.velmora_save_mock(p_sitting_id uuid, p_action text, p_values jsonb, p_revision integer)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(true);
  v_admin boolean := velmora_private.my_role() = 'school_admin';
  v_sitting velmora_private.mock_sittings := velmora_private.mock_sitting(v_school, p_sitting_id, v_admin, true);
  v_values jsonb := coalesce(p_values, '{}');
  v_reason text;
begin
  if p_revision is distinct from v_sitting.revision then
    raise exception 'Mock: This sitting changed. Reload it and try again.';
  end if;
  if jsonb_typeof(v_values) <> 'object' then
    raise exception 'Mock: Send the values of the action as an object.';
  end if;
  if p_action = 'save_marks' then
    perform velmora_private.mock_save_marks(v_sitting, v_admin, v_values);
  elsif p_action in ('publish', 'reopen') then
    if not v_admin then
      raise exception 'Mock: Only a school administrator can publish or reopen a mock sitting.';
    end if;
    if p_action = 'publish' then
      if v_sitting.status <> 'draft' then
        raise exception 'Mock: This sitting is already published.';
      end if;
      if exists (select from velmora_private.mock_register l
                 join velmora_private.mock_papers p on p.sitting_id = l.sitting_id
                 where l.sitting_id = v_sitting.id
                   and not exists (select from velmora_private.mock_marks m
                                   where m.paper_id = p.id and m.student_id = l.student_id)) then
        raise exception 'Mock: Every learner needs a mark in every paper before publishing.';
      end if;
      update velmora_private.mock_sittings set status = 'published', published_at = now() where id = v_sitting.id;
    else
      if v_sitting.status <> 'published' then
        raise exception 'Mock: Only a published sitting can be reopened.';
      end if;
      v_reason := case when jsonb_typeof(v_values -> 'reason') = 'string' then btrim(v_values ->> 'reason') else '' end;
      if length(v_reason) not between 5 and 500 then
        raise exception 'Mock: Give a reason of 5 to 500 characters.';
      end if;
      insert into velmora_private.mock_reopen_log (sitting_id, reason, reopened_by)
      values (v_sitting.id, v_reason, auth.uid());
      update velmora_private.mock_sittings set status = 'draft', published_at = null where id = v_sitting.id;
    end if;
    perform velmora_private.audit(v_school, auth.uid(), 'mock.' || p_action || 'ed', 'mock_sittings',
                                  v_sitting.id::text, jsonb_build_object('reason', v_reason));
  else
    raise exception 'Mock: Choose an action: save_marks, publish or reopen.';
  end if;

  update velmora_private.mock_sittings set revision = revision + 1 where id = v_sitting.id
  returning * into v_sitting;
  return velmora_private.mock_record(v_sitting, v_admin);
end $$;

create function public.velmora_mock_assign_index_numbers(p_sitting_id uuid, p_rows jsonb) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Mock: Only a school administrator can assign mock index numbers.');
  v_sitting velmora_private.mock_sittings := velmora_private.mock_sitting(v_school, p_sitting_id, true, true);
  v_rows bigint;
  v_known bigint;
  v_learners bigint;
  v_bad bigint;
  v_numbers bigint;
  v_updated integer;
begin
  if v_sitting.status <> 'draft' then
    raise exception 'Mock: Index numbers can only be assigned while the sitting is a draft.';
  end if;
  if jsonb_typeof(p_rows) is distinct from 'array'
     or jsonb_path_exists(p_rows, '$[*] ? (@.type() != "object")') then
    raise exception 'Mock: Give an index number to every learner of this sitting.';
  end if;
  select count(*), count(l.student_id), count(distinct l.student_id),
         count(*) filter (where jsonb_typeof(r -> 'index_number') is distinct from 'string'
                             or length(btrim(r ->> 'index_number')) not between 1 and 32),
         count(distinct lower(btrim(r ->> 'index_number')))
  into v_rows, v_known, v_learners, v_bad, v_numbers
  from jsonb_array_elements(p_rows) r
  left join velmora_private.mock_register l
    on l.sitting_id = v_sitting.id and l.student_id::text = lower(r ->> 'student_id');
  if v_known <> v_rows or v_learners <> v_rows
     or v_rows <> (select count(*) from velmora_private.mock_register where sitting_id = v_sitting.id) then
    raise exception 'Mock: Give an index number to every learner of this sitting.';
  end if;
  if v_bad > 0 then
    raise exception 'Mock: Every learner needs an index number of 1 to 32 characters.';
  end if;
  if v_numbers <> v_rows then
    raise exception 'Mock: Index numbers must be unique in this sitting.';
  end if;

  -- Cleared first, so that two learners can swap their numbers under the unique index.
  update velmora_private.mock_register set index_number = null where sitting_id = v_sitting.id;
  update velmora_private.mock_register l set index_number = btrim(r ->> 'index_number')
  from jsonb_array_elements(p_rows) r
  where l.sitting_id = v_sitting.id and l.student_id::text = lower(r ->> 'student_id');
  get diagnostics v_updated = row_count;
  update velmora_private.mock_sittings set revision = revision + 1 where id = v_sitting.id;
  perform velmora_private.audit(v_school, auth.uid(), 'mock.index_numbers_assigned', 'mock_sittings',
                                v_sitting.id::text);
  return jsonb_build_object('updated', v_updated);
end $$;

create function public.velmora_mock_progress(p_class_id uuid, p_year_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_admin boolean := velmora_private.my_role() = 'school_admin';
begin
  if not exists (select from public.classes where id = p_class_id and school_id = v_school)
     or p_year_id is null or velmora_private.year_school(p_year_id) is distinct from v_school then
    raise exception 'Mock: Choose a class and academic year of your school.';
  end if;
  if not v_admin and cardinality(velmora_private.mock_taught_subjects(p_class_id, p_year_id)) = 0 then
    return '[]';
  end if;
  return coalesce((
    select jsonb_agg(jsonb_build_object(
             'sitting', jsonb_build_object('id', s.id, 'title', s.title, 'exam_date', s.exam_date,
                                           'status', s.status, 'revision', s.revision,
                                           'grade_minima', s.grade_minima),
             'results', velmora_private.mock_result_rows(s, v_admin))
             order by s.exam_date, s.created_at)
    from velmora_private.mock_sittings s
    where s.school_id = v_school and s.class_id = p_class_id and s.academic_year_id = p_year_id
      and s.status = 'published'), '[]');
end $$;

revoke all on function velmora_private.mock_taught_subjects(uuid, uuid), velmora_private.mock_classes(uuid),
  velmora_private.mock_sitting(uuid, uuid, boolean, boolean),
  velmora_private.mock_visible_papers(velmora_private.mock_sittings, boolean),
  velmora_private.mock_record(velmora_private.mock_sittings, boolean),
  velmora_private.mock_result_rows(velmora_private.mock_sittings, boolean),
  velmora_private.mock_amount(jsonb, numeric), velmora_private.mock_display(numeric),
  velmora_private.mock_save_marks(velmora_private.mock_sittings, boolean, jsonb) from public;
revoke all on function public.velmora_mock_catalogue(),
  public.velmora_create_mock(uuid, uuid, text, date, jsonb, jsonb), public.velmora_mock_register(uuid),
  public.velmora_mock_results(uuid), public.velmora_save_mock(uuid, text, jsonb, integer),
  public.velmora_mock_assign_index_numbers(uuid, jsonb), public.velmora_mock_progress(uuid, uuid)
  from public, anon;
grant execute on function public.velmora_mock_catalogue(),
  public.velmora_create_mock(uuid, uuid, text, date, jsonb, jsonb), public.velmora_mock_register(uuid),
  public.velmora_mock_results(uuid), public.velmora_save_mock(uuid, text, jsonb, integer),
  public.velmora_mock_assign_index_numbers(uuid, jsonb), public.velmora_mock_progress(uuid, uuid)
  to authenticated;

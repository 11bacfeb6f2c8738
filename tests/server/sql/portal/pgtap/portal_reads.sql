-- The parent and learner portal: claiming an access, and what each portal procedure gives or
-- refuses for a caller and its arguments. Runs in a rolled-back transaction.
begin;
select plan(33);
\ir ../../assessment/sample_school.sql

insert into auth.users (email, email_confirmed_at) values ('parent-' || :'run' || '@t.test', now())
  returning id as parent \gset
insert into auth.users (email) values ('late-' || :'run' || '@t.test') returning id as late \gset
insert into public.portal_access (school_id, email, full_name, role, status)
  values (:'school', 'parent-' || :'run' || '@t.test', 'Akosua Mensah', 'guardian', 'active') returning id as access \gset
insert into public.portal_access (school_id, email, full_name, role, status)
  values (:'school', 'late-' || :'run' || '@t.test', 'Late Parent', 'guardian', 'active') returning id as late_access \gset
insert into public.portal_access_students (portal_access_id, student_id)
  values (:'access', :'ama'), (:'access', :'kofi'), (:'late_access', :'esi');

-- Claiming: only a confirmed address, an active access and the right school code.
create function pg_temp.claimed(p_user uuid, p_code text) returns integer
language plpgsql as $$
declare
  v_count integer;
begin
  perform test_support.act_as(p_user);
  select count(*)::integer into v_count from public.claim_portal_access(p_code);
  perform set_config('role', 'none', true);
  return v_count;
end $$;

select test_support.act_as(:'late');
select is(test_support.outcome(format('select public.claim_portal_access(%L)', 'A' || left(:'run', 8))),
          'P0001: Confirm that this email address is yours first: choose "Set or reset my password" '
          || 'on the portal''s sign-in page, open the link we email you and set your password, then '
          || 'sign in again.',
          'an unconfirmed address claims nothing: it is told to prove the address first');
reset role;
select is((select user_id from public.portal_access where id = :'late_access'), null, 'and links nothing');
select is(pg_temp.as_user_value(:'late', 'select public.velmora_has_portal_identity()'), 'false',
          'nor counts as a portal identity');
update auth.users set email_confirmed_at = now() where id = :'late';
select is(pg_temp.claimed(:'late', 'B' || left(:'run', 8)), 0, 'a confirmed address claims nothing with another school''s code');
update public.portal_access set status = 'pending' where id = :'late_access';
select is(pg_temp.claimed(:'late', 'a' || left(:'run', 8)), 0, 'nor a pending access');
update public.portal_access set status = 'suspended' where id = :'late_access';
select is(pg_temp.claimed(:'late', 'a' || left(:'run', 8)), 0, 'nor a suspended one');
update public.portal_access set status = 'active' where id = :'late_access';
select is(pg_temp.claimed(:'late', ' a' || left(:'run', 8) || ' '), 1, 'an active one with its code in any case');
select is(pg_temp.claimed(:'parent', null), 1, 'the parent claims its access');

-- Results, attendance and report details of Ama for Term 1; announcements of the school.
update public.assessment_periods set status = 'approved' where id = :'period';
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status)
  values (:'school', :'term', :'class', :'science', :'scheme', 'approved') returning id as science_period \gset
insert into public.result_records (school_id, assessment_period_id, student_id, internal_score, exam_score,
                                   total_score, grade, position, proficiency, remark, status)
  values (:'school', :'period', :'ama', 24, 50, 74, '2', 1, 'Very good', 'Good work', 'approved'),
         (:'school', :'period', :'kofi', 20, 40, 60, '4', 2, 'Good', 'Fair', 'calculated'),
         (:'school', :'science_period', :'ama', 28, 60, 88, '1', 1, 'Excellent', 'Superb', 'approved');
insert into public.attendance_records (school_id, student_id, term_id, present_days, school_days)
  values (:'school', :'ama', :'term', 45, 60);
insert into public.learner_reports (school_id, student_id, term_id, conduct)
  values (:'school', :'ama', :'term', 'Respectful'), (:'school', :'kofi', :'term', 'Calm');
update public.learner_reports set published_at = now() where student_id = :'ama';
insert into public.school_announcements (school_id, title, message, audience_type, target_class_id, target_student_id, status)
  values (:'school', 'Everyone', 'm', 'all', null, null, 'draft'),
         (:'school', 'Basic 7', 'm', 'class', :'class', null, 'draft'),
         (:'school', 'For Esi', 'm', 'learner', null, :'esi', 'draft'),
         (:'school', 'Old news', 'm', 'all', null, null, 'draft');
update public.school_announcements set status = 'published';
-- Published a day ago, one of them an hour ago, one expired: times only the server sets, so
-- written past its triggers.
set local session_replication_role = replica;
update public.school_announcements set published_at = now() - interval '1 day';
update public.school_announcements set expires_at = now() - interval '1 hour' where title = 'Old news';
update public.school_announcements set published_at = now() - interval '1 hour' where title = 'Everyone';
set local session_replication_role = origin;
update public.academic_years set is_current = true where id = :'year';
insert into public.academic_years (school_id, name) values (:'school_b', '2026/2027') returning id as year_b \gset
insert into public.terms (academic_year_id, name) values (:'year_b', 'Term 1') returning id as term_b \gset

select is(pg_temp.as_user_value(:'parent', format('select public.velmora_portal_overview(%L, %L, %L)', :'ama', :'term',
                                                  'a' || left(:'run', 8))),
          jsonb_build_object(
            'average', 81.00, 'completed_subjects', 2, 'subject_count', 2, 'class', jsonb_build_object('id', :'class', 'name', 'Basic 7'),
            'attendance', jsonb_build_object('present_days', 45, 'school_days', 60),
            'subjects', jsonb_build_array(
              jsonb_build_object(
                'subject', jsonb_build_object('id', :'math', 'name', 'Mathematics'), 'internal_score', 24, 'exam_score', 50,
                'total_score', 74, 'grade', '2', 'position', 1, 'proficiency', 'Very good', 'remark', 'Good work'),
              jsonb_build_object(
                'subject', jsonb_build_object('id', :'science', 'name', 'Science'), 'internal_score', 28, 'exam_score', 60,
                'total_score', 88, 'grade', '1', 'position', 1, 'proficiency', 'Excellent', 'remark', 'Superb')),
            'report', jsonb_build_object('published_at', (select published_at from public.learner_reports where student_id = :'ama'),
                                         'ready', true,
                                         'conduct', 'Respectful', 'attitude', null, 'interest', null, 'promoted_to', null,
                                         'class_teacher_remarks', null, 'headteacher_remarks', null))::text,
          'the overview gives approved results, attendance, class and the published report');
select is(pg_temp.as_user_value(:'parent', format('select public.velmora_portal_overview(%L, %L, null)', :'kofi', :'term'))::jsonb
            - 'class' - 'subject_count',
          '{"average": null, "completed_subjects": 0, "subjects": [], "attendance": {"present_days": 0, "school_days": 0},
            "report": null}'::jsonb,
          'a calculated result and an unpublished report are not shown');
select is(pg_temp.as_user_value(:'parent', format('select jsonb_agg(a->>''title'') from jsonb_array_elements(public.velmora_portal_announcements(%L, null)) a', :'ama')),
          '["Everyone", "Basic 7"]', 'announcements: everyone''s and the class''s, not another learner''s or expired ones');
select is(pg_temp.as_user_value(:'parent', format('select jsonb_array_length(public.velmora_portal_terms(%L))', :'ama')), '2',
          'the terms of the learner''s years');
select is(pg_temp.as_user_value(:'parent', format('select public.velmora_portal_report(%L, %L, null) #>> ''{student,id}''', :'ama', :'term')),
          :'ama', 'the published report card');

-- The published report card is the printed one: the report-card right alone gives its results,
-- total, average, position and attendance, whatever the results and attendance rights say; the
-- photo follows the profile right.
update public.students set photo_url = :'school' || '/' || :'ama' || '/1.png' where id = :'ama';
create function pg_temp.card_shows(p_parent uuid, p_access uuid, p_ama uuid, p_term uuid, p_rights text[])
returns jsonb
language plpgsql as $$
declare
  v_reply text;
  v_card jsonb;
begin
  update public.portal_access set can_view_profile = 'profile' = any(p_rights),
                                  can_view_results = 'results' = any(p_rights),
                                  can_view_attendance = 'attendance' = any(p_rights),
                                  can_view_report_cards = 'report cards' = any(p_rights)
  where id = p_access;
  v_reply := pg_temp.value_or_error(p_parent, format('select public.velmora_portal_report(%L, %L, null)', p_ama, p_term));
  if left(v_reply, 1) <> '{' then
    return to_jsonb(v_reply);
  end if;
  v_card := v_reply::jsonb;
  return jsonb_build_object(
    'subjects', (select coalesce(jsonb_agg(jsonb_build_array(s #>> '{subject,name}', s ->> 'status', s -> 'total_score',
                                                            s -> 'grade', s -> 'position') order by n), '[]')
                 from jsonb_array_elements(v_card -> 'subjects') with ordinality e(s, n)),
    'context', jsonb_build_object('total', v_card #> '{report_context,total_score}',
                                  'average', v_card #> '{report_context,average_score}',
                                  'position', v_card #> '{report_context,position_in_class}'),
    'attendance', v_card -> 'attendance',
    'photo', v_card #> '{student,photo_url}');
end $$;
select is(pg_temp.card_shows(:'parent', :'access', :'ama', :'term', rights),
          replace(shown::text, 'PHOTO', :'school' || '/' || :'ama' || '/1.png')::jsonb, description)
from (values
  (array['report cards'],
   '{"subjects": [["Mathematics", "approved", 74, "2", 1], ["Science", "approved", 88, "1", 1]],
     "context": {"total": 162, "average": 81, "position": 1},
     "attendance": {"present_days": 45, "school_days": 60}, "photo": null}'::jsonb,
   'the report-card right alone gives the whole card''s approved results and attendance, without the photo'),
  (array['results'],
   '"Report card access is not enabled for this account."',
   'the results right alone gives no report card'),
  (array['profile', 'results', 'attendance', 'report cards'],
   '{"subjects": [["Mathematics", "approved", 74, "2", 1], ["Science", "approved", 88, "1", 1]],
     "context": {"total": 162, "average": 81, "position": 1},
     "attendance": {"present_days": 45, "school_days": 60}, "photo": "PHOTO"}',
   'every right gives the same card with the photo')
) cases(rights, shown, description);
update public.portal_access set can_view_profile = true, can_view_results = true, can_view_attendance = true,
                                can_view_report_cards = true where id = :'access';

-- Refusals: callers and arguments the server does not serve.
create function pg_temp.portal_call(p_user uuid, p_sql text) returns text
language plpgsql as $$
declare
  v_outcome text;
begin
  perform test_support.act_as(p_user);
  v_outcome := test_support.outcome(p_sql);
  perform set_config('role', 'none', true);
  return v_outcome;
end $$;

select is(pg_temp.portal_call(who, format(statement, student, term_id, code)), outcome, description)
from (values
  (:'parent'::uuid, 'select public.velmora_portal_terms(%L)', :'esi'::uuid, null::uuid, null::text,
   'P0001: Portal access is not available for this learner.', 'the terms of an unlinked learner'),
  (:'parent', 'select public.velmora_portal_overview(%L, %L, %L)', :'esi', :'term', null,
   'P0001: Portal access is not available for this learner.', 'the overview of an unlinked learner'),
  (:'parent', 'select public.velmora_portal_overview(%L, %L, %L)', :'ama', :'term', 'B' || left(:'run', 8),
   'P0001: Portal access is not available for this learner.', 'a linked learner under another school''s code'),
  (:'parent', 'select public.velmora_portal_overview(%L, %L, %L)', :'ama', :'term_b', null,
   'P0001: Portal access is not available for this term.', 'another school''s term'),
  (:'parent', 'select public.velmora_portal_announcements(%L, %L)', :'esi', null, null,
   'P0001: Portal access is not available for this learner.', 'announcements for an unlinked learner'),
  (:'parent', 'select public.velmora_portal_report(%L, %L, %L)', :'kofi', :'term', null,
   'P0001: Report card is not published yet.', 'an unpublished report card'),
  (:'teacher', 'select public.velmora_portal_overview(%L, %L, %L)', :'ama', :'term', null,
   'P0001: Portal access is not available for this learner.', 'a teacher of the school has no portal access')
) cases(who, statement, student, term_id, code, outcome, description);

-- A right that is off blanks its section.
update public.portal_access set can_view_results = false, can_view_attendance = false,
                                can_view_report_cards = false, can_view_profile = false where id = :'access';
select is(pg_temp.as_user_value(:'parent', format('select public.velmora_portal_overview(%L, %L, null)', :'ama', :'term'))::jsonb
            - 'class' - 'subject_count',
          '{"average": null, "completed_subjects": null, "subjects": [], "attendance": null, "report": null}'::jsonb,
          'results, attendance and the report are blank without their rights');
select is(pg_temp.portal_call(:'parent', format('select public.velmora_portal_report(%L, %L, null)', :'ama', :'term')),
          'P0001: Report card access is not enabled for this account.', 'the report card is refused without its right');
select is(pg_temp.as_user_value(:'parent', 'select jsonb_agg(l->''photo_url'') from jsonb_array_elements(public.velmora_portal_learners(null)) l'),
          '[null, null]', 'learner photos are not given without the profile right');
select is(pg_temp.as_user_value(:'parent', 'select public.velmora_portal_account(null)::jsonb - ''id'' - ''schools'''),
          '{"role": "guardian", "full_name": "Akosua Mensah", "can_view_profile": false, "can_view_results": false, "can_view_attendance": false, "can_view_report_cards": false}',
          'the account tells its rights');
update public.portal_access set can_view_profile = true where id = :'access';
select is(pg_temp.as_user_value(:'parent', 'select jsonb_agg(l->>''full_name'') from jsonb_array_elements(public.velmora_portal_learners(null)) l'),
          '["Ama Mensah", "Kofi Boateng"]', 'the linked learners by name');
insert into storage.objects (bucket_id, name, content_type, size, content_sha256)
  select 'student-photos', :'school' || '/' || s || '/1.png', 'image/png', 1, 'x' from unnest(array[:'ama', :'esi']) s;
select is(pg_temp.as_user_value(:'parent', 'select count(*) from storage.objects where bucket_id = ''student-photos'''), '1',
          'the portal reads the photo of a linked learner only');

-- A suspended access or school: nothing.
update public.portal_access set status = 'suspended' where id = :'access';
select is(pg_temp.as_user_value(:'parent', 'select public.velmora_portal_account(null) is null'), 'true',
          'a suspended access has no account');
select is(pg_temp.portal_call(:'parent', format('select public.velmora_portal_terms(%L)', :'ama')),
          'P0001: Portal access is not available for this learner.', 'nor its learners'' terms');
update public.portal_access set status = 'active' where id = :'access';
update public.schools set platform_status = 'suspended' where id = :'school';
select is(pg_temp.as_user_value(:'parent', 'select public.velmora_portal_account(null) is null'), 'true',
          'a suspended school''s access has no account');
select is(pg_temp.as_user_value(:'parent', 'select public.velmora_portal_learners(null)'), '[]',
          'nor learners');

select * from finish();
rollback;
